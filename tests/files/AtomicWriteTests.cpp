/*
 * Runs atomicWrite, AtomicFile and AtomicWriteSet on real filesystems and looks at two things:
 * whether the target holds its old bytes or the new ones whole, and whether the folder's listing
 * shows a stray temporary file. Success is an empty optional; a failure is a message with the
 * target and the system's reason. The harder conditions come from the kernel: a killed child
 * process, a seccomp filter that makes one system call fail, and tiny or read-only tmpfs mounts.
 * Where the needed privilege is missing, a test skips itself or leaves that case out.
 */
#include "files/AtomicWrite.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  // The iterator lists hidden names too, so a leftover temporary file shows whatever it is called.
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string contents(const fs::path& path) { return readWholeFile(path).value(); }

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // stat follows links, so a link gives the mode of the file it names. The mask drops the file
  // type and keeps the permission, set-id and sticky bits.
  return status.st_mode & 07777;
}

TEST(AtomicWrite, CreatesAndReplacesLeavingNoTemporaryFile) {
  testkit::TempDir dir;
  const auto target = dir / "song.varkoon";
  EXPECT_FALSE(atomicWrite(target, "first"));
  EXPECT_FALSE(atomicWrite(target, "second"));
  EXPECT_EQ(contents(target), "second");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"song.varkoon"});
}

TEST(AtomicWrite, AFailureNamesTheChosenFileAndTheReason) {
  testkit::TempDir dir;
  std::ofstream(dir / "plain") << "x";
  // Both failures lie in the parent, a regular file in one case and absent in the other, yet the
  // message must name the file the caller asked for, not the parent or a temporary name.
  const struct {
    fs::path target;
    std::string message;
  } cases[] = {
      {dir / "plain" / "song.varkoon", "cannot create " + (dir / "plain/song.varkoon").string() + ": Not a directory"},
      {dir / "absent" / "song.varkoon",
       "cannot create " + (dir / "absent/song.varkoon").string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(atomicWrite(c.target, "bytes"), c.message);
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"plain"});
}

TEST(AtomicWrite, RefusesToReplaceWhatIsNotARegularFile) {
  testkit::TempDir dir;
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "folder" / "inside") << "keep";
  // Renaming a file onto a pipe succeeds and replaces the pipe, so the refusal has to come from
  // looking at the type first.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "pipe-link");
  // Only root may make a device node; elsewhere that case is left out.
  const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    std::string name;
    fs::file_type type;
    std::string kind;
  } cases[] = {
      {"folder", fs::file_type::directory, "a folder"},
      {"pipe", fs::file_type::fifo, "a named pipe"},
      {"pipe-link", fs::file_type::fifo, "a named pipe"},
      {"null", fs::file_type::character, "a character device"},
  };
  for (const auto& c : cases) {
    if (c.name == "null" && !device) continue;
    SCOPED_TRACE(c.name);
    const auto target = dir / c.name;
    // For pipe-link the message names the link but gives the kind of what it points to.
    EXPECT_EQ(atomicWrite(target, "bytes"), "cannot replace " + target.string() + ": not a regular file but " + c.kind);
    EXPECT_EQ(fs::status(target).type(), c.type);
  }
  EXPECT_EQ(contents(dir / "folder" / "inside"), "keep");
  EXPECT_EQ(entries(dir.path()).size(), device ? 4u : 3u);
}

TEST(AtomicWrite, WritesThroughSymbolicLinksToTheFileTheyName) {
  const struct {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // link in links/ → what it points to
    std::string file;                                          // in real/, which must get the bytes
  } cases[] = {
      {"absolute", {{"song", "REAL/song.varkoon"}}, "song.varkoon"},
      {"relative", {{"song", "../real/song.varkoon"}}, "song.varkoon"},
      {"chain", {{"song", "middle"}, {"middle", "../real/song.varkoon"}}, "song.varkoon"},
      {"dangling", {{"song", "../real/new.varkoon"}}, "new.varkoon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    fs::create_directory(dir / "links");
    fs::create_directory(dir / "real");
    std::ofstream(dir / "real" / "song.varkoon") << "old";
    std::set<std::string> linkNames;
    // The pair is copied so that its target can be edited: REAL stands for the real folder, whose
    // absolute path is not known until the temporary folder exists.
    for (auto [link, to] : c.links) {
      if (to.starts_with("REAL")) to.replace(0, 4, (dir / "real").string());
      fs::create_symlink(to, dir / "links" / link);
      linkNames.insert(link);
    }
    // A relative link counts from links/, not from the working directory. Renaming over the link
    // itself would turn it into a regular file and leave real/ unchanged, which the checks below
    // would show.
    EXPECT_EQ(atomicWrite(dir / "links" / "song", "new"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "song"));
    EXPECT_EQ(entries(dir / "links"), linkNames);
    EXPECT_EQ(contents(dir / "real" / c.file), "new");
    // new.varkoon does not exist beforehand, so writing through the dangling link adds a second
    // file.
    EXPECT_EQ(entries(dir / "real").size(), c.file == "song.varkoon" ? 1u : 2u);
  }
}

TEST(AtomicWrite, ALoopOfLinksIsRefused) {
  testkit::TempDir dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  EXPECT_EQ(atomicWrite(dir / "a", "bytes"),
            "cannot replace " + (dir / "a").string() + ": Too many levels of symbolic links");
}

// Sets the umask while the object lives and then puts the previous one back. The umask belongs to
// the whole process, so objects must nest, the last one made ending first.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

TEST(AtomicWrite, KeepsTheModeOfTheFileItReplacesAndGivesNewFilesTheUmask) {
  testkit::TempDir dir;
  const Umask mask(022);
  // None of these is 0644, the mode a new file gets under umask 022, so a write that did not carry
  // over the old mode would show.
  for (const mode_t mode : {0600, 0640, 0604, 0755}) {
    SCOPED_TRACE(mode);
    const auto target = dir / "kept.varkoon";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    EXPECT_FALSE(atomicWrite(target, "new"));
    EXPECT_EQ(modeOf(target), mode);
  }
  for (const mode_t umask : {022, 027, 077}) {
    SCOPED_TRACE(umask);
    const Umask inner(umask);
    // Each mask needs its own file name, because an existing file would keep its old mode. For 027
    // the new file gets 0666 & ~027 = 0640.
    const auto target = dir / ("new-" + std::to_string(umask));
    EXPECT_FALSE(atomicWrite(target, "new"));
    EXPECT_EQ(modeOf(target), 0666 & ~umask);
  }
}

TEST(AtomicWrite, KeepsTheOwnerAndGroupWhereItMaySetThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
  testkit::TempDir dir;
  const auto target = dir / "song.varkoon";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_FALSE(atomicWrite(target, "new"));
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Whether process `pid` has a file open inside `folder`.
bool hasFileOpenIn(pid_t pid, const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    // Each entry links to an open file's path, and an unnamed temporary file still shows one under
    // its folder. The added slash keeps out a sibling folder whose name begins the same. The
    // process may end during the walk, so errors count as nothing open.
    if (fs::read_symlink(it->path(), ignored).string().starts_with(folder.string() + "/")) return true;
  }
  return false;
}

TEST(AtomicWrite, AWriteKilledHalfwayLeavesNothingBehind) {
  testkit::TempDir dir;
  const auto target = dir / "song.varkoon";
  ASSERT_FALSE(atomicWrite(target, "old"));
  // 64 MiB, built before the fork, gives the parent time to catch the write in progress.
  const std::string big(64 << 20, 'x');
  bool killedHalfway = false;
  for (int attempt = 0; attempt < 5 && !killedHalfway; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or exit handlers, which are the parent's to
    // run.
    if (child == 0) _exit(atomicWrite(target, big) ? 1 : 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hasFileOpenIn(child, dir.path()) && std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(child, nullptr, WNOHANG) == child) break;  // finished before it was seen
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(child, SIGKILL);
    // If the polling loop has already reaped the child, the next waitpid fails and leaves this at
    // 0, which reads as a normal exit, so the attempt does not count as a kill.
    int status = 0;
    ::waitpid(child, &status, 0);
    killedHalfway = WIFSIGNALED(status);
    if (!killedHalfway) {
      // The write finished, so the target holds the big text and must be put back before the next
      // attempt.
      ASSERT_FALSE(atomicWrite(target, "old"));
    }
  }
  ASSERT_TRUE(killedHalfway) << "the write always finished before it could be killed";
  // SIGKILL gives the child no chance to clean up, so the unfinished file must not have had a name
  // in the folder.
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"song.varkoon"});
  EXPECT_EQ(contents(target), "old");
}

// The two ways a system can lack what the unnamed temporary file needs.
enum class Lacking { unnamedFiles, linkingThemIn };

// Makes the system calls this process makes from now on fail as they do on a
// system without `what`: open with O_TMPFILE as on a filesystem without it,
// or linkat as without /proc and without privilege.
bool simulate(Lacking what) {
  const bool opens = what == Lacking::unnamedFiles;
  const uint32_t call = opens ? SYS_openat : SYS_linkat;
  const uint32_t error = opens ? EOPNOTSUPP : ENOENT;
  // openat is refused only with all of O_TMPFILE's bits in its flags (its
  // third argument); the empty mask refuses every linkat.
  const uint32_t flags = opens ? static_cast<uint32_t>(O_TMPFILE) : 0u;
  // The last two numbers of a jump are the instructions to skip when the test holds and when it
  // fails, so recount them after adding or removing one. The architecture is checked first because
  // call numbers differ between architectures. O_TMPFILE contains O_DIRECTORY, so comparing with
  // the whole mask lets ordinary directory opens through. With mask 0 the result is 0 and the
  // comparison holds for every linkat.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, flags),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, flags, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without privilege a process may install a filter only after giving up new privileges, hence
  // the order. Neither step can be undone for the life of the process.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

int failed(const std::string& why) {
  // The parent sees the child's exit code and stderr, not its gtest assertions, so the reason is
  // printed and 1 becomes the exit code.
  std::fprintf(stderr, "%s\n", why.c_str());
  return 1;
}

// Runs in a child process, so that the filter above stays there.
int writeLacking(Lacking what, const fs::path& folder) {
  if (!simulate(what)) return failed("cannot install the filter");
  const auto kept = folder / "kept.varkoon";
  // Covers a new file and a replaced one. The chmod between the two writes gives the file a mode
  // that the second write has to keep.
  if (atomicWrite(folder / "new.varkoon", "new") || atomicWrite(kept, "first") || ::chmod(kept.c_str(), 0600) != 0 ||
      atomicWrite(kept, "second"))
    return failed("a write failed");
  if (modeOf(kept) != 0600 || contents(kept) != "second") return failed("the file has the wrong mode or bytes");
  const auto failure = atomicWrite(kept / "song.varkoon", "x");
  if (failure != "cannot create " + (kept / "song.varkoon").string() + ": Not a directory")
    return failed("message: " + failure.value_or("none"));
  if (entries(folder) != std::set<std::string>{"kept.varkoon", "new.varkoon"}) return failed("a temporary file is left");
  // Proves that the filter was in force, as the writes above would also succeed without it. In the
  // first case this open must fail with EOPNOTSUPP; in the second it may succeed, and then linking
  // the file in must fail.
  const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (what == Lacking::unnamedFiles && (probe >= 0 || errno != EOPNOTSUPP)) return failed("O_TMPFILE still works");
  const auto link = folder / "link";
  if (probe >= 0 && ::linkat(probe, "", AT_FDCWD, link.c_str(), AT_EMPTY_PATH) == 0) return failed("linkat still works");
  return 0;
}

TEST(AtomicWrite, WorksWhereUnnamedFilesAreMissingOrCannotBeLinkedIn) {
  for (const auto what : {Lacking::unnamedFiles, Lacking::linkingThemIn}) {
    SCOPED_TRACE(what == Lacking::unnamedFiles ? "no O_TMPFILE" : "no linkat");
    testkit::TempDir dir;
    // The filter would stay on the whole test program, so each case runs in the child that
    // EXPECT_EXIT starts, and its return value becomes the exit code.
    EXPECT_EXIT(_exit(writeLacking(what, dir.path())), ::testing::ExitedWithCode(0), "");
  }
}

TEST(AtomicWrite, AFullDiskKeepsTheOldFile) {
  testkit::TempDir dir;
  const auto mountPoint = dir / "small";
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  const auto target = mountPoint / "song.varkoon";
  EXPECT_FALSE(atomicWrite(target, "old song"));
  // 256 KiB cannot fit on a 64 KiB filesystem, so the write runs out of space partway, after the
  // old file is already there.
  EXPECT_EQ(atomicWrite(target, std::string(256 * 1024, 'x')),
            "cannot write " + target.string() + ": No space left on device");
  EXPECT_EQ(contents(target), "old song");
  EXPECT_EQ(entries(mountPoint), std::set<std::string>{"song.varkoon"});
  ::umount(mountPoint.c_str());
}

// Fed piece by piece, with a header filled in last as the encoders do.
TEST(AtomicFile, StreamsSeeksBackAndReplacesOnlyOnCommit) {
  testkit::TempDir dir;
  const auto target = dir / "song.wav";
  std::ofstream(target) << "old";
  {
    auto file = AtomicFile::open(target).value();
    EXPECT_EQ(file->write("....", 4), 4u);
    for (int i = 0; i < 1000; ++i) file->write("0123456789", 10);
    ASSERT_TRUE(file->seek(0, SEEK_SET));
    file->write("HEAD", 4);
    char back[6] = {};
    // 4 + 1000 * 10 bytes were written, so ten before the end is 9994, the start of the last group
    // of digits. Overwriting the header leaves the size at 10004.
    ASSERT_TRUE(file->seek(-10, SEEK_END));
    EXPECT_EQ(file->read(back, 6), 6u);
    EXPECT_EQ(std::string(back, 6), "012345");
    EXPECT_EQ(file->size(), 10004u);
    EXPECT_FALSE(file->seek(-1, SEEK_SET));
    EXPECT_EQ(contents(target), "old") << "nothing changes before the commit";
  }
  EXPECT_EQ(contents(target), "old") << "dropped without a commit";
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"song.wav"});
  // The first file was destroyed uncommitted at the end of the block, so this one starts empty and
  // the result is only the four bytes of HEAD.
  auto file = AtomicFile::open(target).value();
  file->write("HEAD", 4);
  EXPECT_EQ(file->commit(), std::nullopt);
  EXPECT_EQ(contents(target), "HEAD");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"song.wav"});
}

TEST(AtomicFile, AFullDiskIsReportedAtTheCommitAndKeepsTheOldFile) {
  testkit::TempDir dir;
  const auto mountPoint = dir / "small";
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  const auto target = mountPoint / "song.wav";
  EXPECT_FALSE(atomicWrite(target, "old song"));
  {
    auto file = AtomicFile::open(target).value();
    const std::string chunk(4096, 'x');
    size_t shortWrites = 0;
    // Counts the writes that took fewer bytes than given. 64 * 4096 is 256 KiB against a 64 KiB
    // disk, so some must fall short. The loop goes on regardless, and commit must still report the
    // failure afterwards.
    for (int i = 0; i < 64; ++i) shortWrites += file->write(chunk.data(), chunk.size()) < chunk.size();
    EXPECT_GT(shortWrites, 0u);
    EXPECT_EQ(file->commit(), "cannot write " + target.string() + ": No space left on device");
  }
  EXPECT_EQ(contents(target), "old song");
  EXPECT_EQ(entries(mountPoint), std::set<std::string>{"song.wav"});
  ::umount(mountPoint.c_str());
}

TEST(AtomicWrite, AReadOnlyFilesystemIsReportedNotWorkedAround) {
  testkit::TempDir dir;
  const auto mountPoint = dir / "readonly";
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a read-only tmpfs here";
  const auto target = mountPoint / "song.varkoon";
  // A read-only mount refuses root as well. The reason must reach the caller even if atomicWrite
  // has another way to make its temporary file.
  EXPECT_EQ(atomicWrite(target, "bytes"), "cannot create " + target.string() + ": Read-only file system");
  EXPECT_TRUE(entries(mountPoint).empty());
  ::umount(mountPoint.c_str());
}

// Files that change together: a failure while staging any of them, or a set
// given up before its commit, leaves every older file and no temporary file.
TEST(AtomicWriteSet, ReplacesEveryFileOrNone) {
  testkit::TempDir dir;
  const auto mountPoint = dir / "small";
  fs::create_directory(mountPoint);
  const bool small = ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") == 0;
  struct Case {
    const char* name;
    fs::path folder;
    std::string third;  // the third file's bytes
    bool folderInTheWay;
    // Whether the test calls commit once staging has succeeded; false lets the set be destroyed
    // with its files only staged.
    bool commit;
    bool replaced;
  };
  std::vector<Case> cases{{"all staged and committed", dir.path(), "c", false, true, true},
                          {"a folder in the way of the third", dir.path(), "c", true, true, false},
                          {"given up before the commit", dir.path(), "c", false, false, false}};
  if (small) cases.push_back({"the disk fills at the third", mountPoint, std::string(256 * 1024, 'x'), false, true, false});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<fs::path> targets{c.folder / "a.wav", c.folder / "b.wav", c.folder / "c.wav"};
    // Cases share a folder, so the files or the blocking folder of the previous case have to go
    // first. remove_all also accepts a path that does not exist.
    for (const auto& target : targets) fs::remove_all(target);
    ASSERT_FALSE(atomicWrite(targets[0], "old a"));
    ASSERT_FALSE(atomicWrite(targets[1], "old b"));
    // The inner folder makes the obstacle non-empty, so it cannot be removed as an empty directory
    // either.
    if (c.folderInTheWay) fs::create_directories(targets[2] / "inside");
    const auto before = entries(c.folder);
    std::optional<std::string> error;
    {
      // The set ends with this block, so the checks below see the folder after anything
      // uncommitted has been given up.
      AtomicWriteSet set;
      const std::vector<std::string> bytes{"new a", "new b", c.third};
      // Stops at the first error. The third target is the one that fails, so by then a.wav and
      // b.wav are already staged and must be given up too.
      for (size_t i = 0; i < targets.size() && !error; ++i) error = set.stage(targets[i], bytes[i]);
      if (!error && c.commit) error = set.commit();
    }
    EXPECT_EQ(!error && c.commit, c.replaced) << error.value_or("");
    EXPECT_EQ(contents(targets[0]), c.replaced ? "new a" : "old a");
    EXPECT_EQ(contents(targets[1]), c.replaced ? "new b" : "old b");
    // A successful set adds c.wav, which was not there before, so the listing is compared only
    // when nothing was replaced.
    if (!c.replaced) {
      EXPECT_EQ(entries(c.folder), before) << "no temporary file is left";
    }
    if (error) {
      EXPECT_NE(error->find(targets[2].string()), std::string::npos) << *error;
    }
  }
  if (small) ::umount(mountPoint.c_str());
}

}  // namespace
}  // namespace varkoon
