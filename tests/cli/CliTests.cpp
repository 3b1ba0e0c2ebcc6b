// The command-line tool as a user runs it: exit status, output, messages and
// the files it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "cli/support/RunCli.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::Outcome;

// Runs the tool against a temporary folder of its own for each test, so files of one test cannot
// affect another.
class Cli : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) { return testkit::runCli(std::move(args), dir_.path()); }

  std::string song(const std::string& name, const std::string& json) {
    // The stream is a temporary and closes at the end of the statement, so the document is
    // complete on disk before the path is handed to the tool.
    std::ofstream(dir_ / name) << json;
    return (dir_ / name).string();
  }

  testkit::TempDir dir_;
};

constexpr const char* oneNote = R"({"channels":[{"kind":"pulse1","notes":[{"pitch":60,"start":0,"length":4}]}]})";

TEST_F(Cli, HelpListsTheCommands) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"normalize", "export", "play"}) EXPECT_NE(r.out.find(command), std::string::npos);
  EXPECT_NE(run({"compose"}).status, 0);
}

// --help is never taken for a song's name; another option where the song
// belongs is a usage error, not a missing file.
TEST_F(Cli, EachCommandsHelpPrintsItsUsage) {
  // No song.varkoon exists in the folder, so the last case also shows that help is answered before
  // the song is opened.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"play", "--help"}, "Usage: varkoon-cli play SONG [--loops N]\n"},
      {{"normalize", "--help"}, "Usage: varkoon-cli normalize SONG\n"},
      {{"play", "song.varkoon", "--help"}, "Usage: varkoon-cli play SONG [--loops N]\n"}};
  for (const auto& [args, usage] : cases) {
    SCOPED_TRACE(args.back());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, usage);
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
  // Usage errors exit with 2, while songs that cannot be read or exported exit with 1 in the tests
  // below. Searching backwards from position 0 is a starts-with check.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"play", "-x"}, {"normalize", "--loud"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("Usage: ", 0), 0u) << r.err;
  }
}

TEST_F(Cli, VersionIsTheProjectVersion) {
  const Outcome r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(r.out, "varkoon-cli " VARKOON_PROJECT_VERSION "\n");
}

TEST_F(Cli, NormalizePrintsTheCanonicalDocument) {
  const std::string path = song("song.varkoon", R"({"tempo":20,"channels":[{"kind":"noise"}]})");
  const Outcome r = run({"normalize", path});
  EXPECT_EQ(r.status, 0);
  // The expected text comes from the same decoder and encoder the test links. The literal search
  // below pins one value independently: tempo 20 is raised to 40.
  const auto expected = project_store::decode(readWholeFile(path).value());
  EXPECT_EQ(r.out, project_store::encode(expected.value()));
  EXPECT_NE(r.out.find("\"tempo\": 40"), std::string::npos);

  // There are two order rows, so the last one a loop can start at is 1, and a loopStart of 9 is
  // brought down to it.
  const std::string patterns = song("patterns.varkoon", R"({"order":[[0,0,0,0],[0,null,7,0]],"loopStart":9})");
  const Outcome v2 = run({"normalize", patterns});
  EXPECT_EQ(v2.status, 0);
  EXPECT_EQ(v2.out, project_store::encode(project_store::decode(readWholeFile(patterns).value()).value()));
  EXPECT_NE(v2.out.find("\"loopStart\": 1,\n"), std::string::npos) << v2.out;
  EXPECT_NE(v2.out.find("\"version\": 2\n"), std::string::npos);
}

TEST_F(Cli, UnreadableDocumentsFailWithTheEditorsMessage) {
  const std::string bad = song("bad.varkoon", R"({"channels":[{"kind":"triangle"}]})");
  const std::string missing = (dir_ / "missing.varkoon").string();
  // Both commands must report a bad and a missing document with the same opening words, and print
  // nothing on stdout that a script could take for a result.
  for (const auto& path : {bad, missing}) {
    SCOPED_TRACE(path);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"normalize", path}, {"export", path, (dir_ / "out.wav").string()}}) {
      const Outcome r = run(args);
      EXPECT_NE(r.status, 0);
      EXPECT_EQ(r.err.rfind("Could not open that project: ", 0), 0u) << r.err;
      EXPECT_TRUE(r.out.empty());
    }
  }
  EXPECT_EQ(run({"normalize", bad}).err, "Could not open that project: channels[0].kind: \"triangle\" is not a channel kind\n");
  // The output must not be created before the song has been read successfully.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.wav"));
}

TEST_F(Cli, FilesThatAreNotSongsAreRefusedAtOnce) {
  // Opening a pipe that has no writer for plain reading blocks, and /dev/zero has no end. Both
  // would hang the tool if it began to read before checking the kind of file.
  ASSERT_EQ(mkfifo((dir_ / "pipe.varkoon").c_str(), 0600), 0);
  // The link must be judged by what it points to, so the reason is the same as for the device
  // itself.
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.varkoon");
  {
    std::ofstream big(dir_ / "big.varkoon");
  }
  // Growing an empty file to 64 MiB takes it past the limit without writing the data.
  std::filesystem::resize_file(dir_ / "big.varkoon", 64 << 20);
  const struct {
    std::string path, reason;
  } cases[] = {
      {"/dev/zero", "not a regular file but a character device"},
      {(dir_ / "zero.varkoon").string(), "not a regular file but a character device"},
      {(dir_ / "pipe.varkoon").string(), "not a regular file but a named pipe"},
      {(dir_ / "big.varkoon").string(), "too large for a song (over 16 MB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome r = run({"normalize", c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Could not open that project: " + c.path + ": " + c.reason + "\n");
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(Cli, ExportWritesOnePassOfTheSong) {
  const auto out = dir_ / "song.wav";
  const Outcome r = run({"export", song("song.varkoon", oneNote), out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // The document gives neither bars nor tempo. The size is a 44-byte header plus 352800 frames of
  // 4 bytes: 8 s at 44100 Hz, or four bars at 120 BPM.
  EXPECT_EQ(std::filesystem::file_size(out), 1411244u);
}

TEST_F(Cli, ExportFailuresLeaveNoFile) {
  // A regular file stands where the second case needs a folder, so its output cannot be created.
  std::ofstream(dir_ / "plain") << "x";
  struct Case {
    std::string song, out, message;
  };
  const Case cases[] = {
      {song("empty.varkoon", "{}"), (dir_ / "empty.wav").string(), "There are no notes to export yet.\n"},
      {song("song.varkoon", oneNote), (dir_ / "plain" / "song.wav").string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const Outcome r = run({"export", c.song, c.out});
    EXPECT_NE(r.status, 0);
    if (!c.message.empty()) {
      EXPECT_EQ(r.err, c.message);
    }
    // One newline means one message: a failure must not be reported again by a second layer.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(c.out));
  }
}

TEST_F(Cli, ExportNeverWritesOverTheSongItself) {
  const std::string input = song("song.varkoon", oneNote);
  std::filesystem::create_symlink(input, dir_ / "link.varkoon");
  std::filesystem::create_hard_link(input, dir_ / "hard.varkoon");
  // The same document is reached by its own path, a path with a dot in it, a symbolic link and a
  // hard link. Comparing path strings would catch the first alone, and resolving links would still
  // miss the hard link, which is a second name for the same file.
  for (const auto& out : {input, (dir_ / "." / "song.varkoon").string(), (dir_ / "link.varkoon").string(),
                          (dir_ / "hard.varkoon").string()}) {
    SCOPED_TRACE(out);
    const Outcome r = run({"export", input, out, "--format", "wav16"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot export into " + out + ": it is the song document itself.\n");
    // The message is not enough: the song must be byte for byte what it was, so the check has to
    // come before the output is opened for writing.
    EXPECT_EQ(readWholeFile(input).value(), oneNote);
  }
  // A stem's name, and MIDI, reach the song the same ways.
  std::filesystem::create_symlink(input, dir_ / "take-pulse1.wav");
  // With --stems the file written is take-pulse1.wav, not the take.wav on the command line. The
  // check must therefore run on the derived names, and the message names the stem.
  const std::vector<std::pair<std::vector<std::string>, std::string>> others{
      {{"export", input, (dir_ / "take.wav").string(), "--stems"}, (dir_ / "take-pulse1.wav").string()},
      {{"export-midi", input, input}, input},
      {{"export-midi", input, (dir_ / "hard.varkoon").string()}, (dir_ / "hard.varkoon").string()}};
  for (const auto& [args, out] : others) {
    SCOPED_TRACE(args.front() + " " + out);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot export into " + out + ": it is the song document itself.\n");
    EXPECT_EQ(readWholeFile(input).value(), oneNote);
  }
}

TEST_F(Cli, ExportRefusesAnOutputThatIsNotARegularFile) {
  const std::string input = song("song.varkoon", oneNote);
  // A stand-in for /dev/null, which root could otherwise turn into a file.
  if (mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "only root makes devices";
  // The format is given because the name has no extension to choose one from; without it the
  // command would stop at a usage error before reaching the output check.
  const Outcome r = run({"export", input, (dir_ / "null").string(), "--format", "wav16"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cannot replace " + (dir_ / "null").string() + ": not a regular file but a character device\n");
  // Replacing the node by a rename would leave a regular file here, so the type is checked as well
  // as the message.
  EXPECT_EQ(std::filesystem::status(dir_ / "null").type(), std::filesystem::file_type::character);
}

}  // namespace
}  // namespace varkoon
