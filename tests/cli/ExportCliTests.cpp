// The export commands as a user runs them: options, exit status, messages and
// the files left behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "export/ExportSettings.hpp"
#include "export/WAVExporter.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "cli/support/RunCli.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::Outcome;

// Outputs, songs and the folder passed to the runner are kept apart, so that whatever turns up in
// dir_ was put there by an export or by the test itself.
class ExportCli : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) { return testkit::runCli(std::move(args), io_.path()); }

  // Every call writes the same song.varkoon. A path returned earlier then names the new contents,
  // so a test must finish with one song before it writes the next.
  std::string song(const std::string& json = oneNote) {
    std::ofstream(songs_ / "song.varkoon") << json;
    return (songs_ / "song.varkoon").string();
  }

  std::string out(const std::string& name) const { return (dir_ / name).string(); }

  // Counts directory entries, names with a leading dot included, so a temporary file left behind
  // is counted too. It does not look into subfolders.
  size_t filesWritten() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++n;
    return n;
  }

  static constexpr const char* oneNote =
      R"({"bars":1,"channels":[{"kind":"pulse1","notes":[{"pitch":60,"start":0,"length":4}]},)"
      R"({"kind":"noise","notes":[{"pitch":0,"start":8,"length":1}]}]})";

  // 1024 bars at 40 BPM, 1 h 42 min a pass, with a tone on pulse 1 and a
  // drum in every slot.
  static std::string longestSong() {
    // One 16-bar pattern is played in 64 order slots: 1024 bars, or 4096 beats, which at 40 a
    // minute take 102.4 minutes. The document stays small although the audio is huge.
    Project longest;
    longest.tempo = 40;
    longest.bars = 16;
    Note tone;
    tone.length = 4;
    longest.channels[0].notesToEdit(0) = {tone};
    longest.channels[3].notesToEdit(0) = {tone};
    longest.order.assign(64, longest.order[0]);
    return project_store::encode(longest);
  }

  testkit::TempDir dir_, songs_, io_;
};

// Counted in frames: four beats at 120 BPM last 2 s, times 44100. A 16-bit stereo frame takes 4
// bytes and a 24-bit one 6, after a 44-byte header.
constexpr size_t onePass = 88200;  // 1 bar at 120 BPM

TEST_F(ExportCli, HelpShowsEveryExportOption) {
  const Outcome all = run({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("export-midi SONG OUT.mid"), std::string::npos);
  const Outcome r = run({"export", "--help"});
  EXPECT_EQ(r.status, 0);
  // The options are listed as a user would type them, with the texts the help must contain.
  for (const char* text : {"--mode one-pass|seamless|loops", "--loops N", "--fade SECONDS", "--stems",
                           "--format wav16|wav24|flac|ogg|mp3", ".wav, .flac, .ogg, .mp3"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(ExportCli, BadValuesAreRefusedWithExitCode2AndNoFile) {
  // The values sit just outside the limits, 0 and 17 for 1 to 16, or would get past a careless
  // parser. 2.5 begins with a valid 2, and nan is neither below 0 nor above 30, so a test for
  // being out of range would let it through.
  const struct {
    std::vector<std::string> options;
    std::string out, message;
  } cases[] = {
      {{"--mode", "twice"}, "a.wav", "--mode 'twice' is not one of one-pass, seamless, loops"},
      {{"--loops", "0"}, "a.wav", "--loops '0' is not a whole number from 1 to 16"},
      {{"--loops", "17"}, "a.wav", "--loops '17' is not a whole number from 1 to 16"},
      {{"--loops", "2.5"}, "a.wav", "--loops '2.5' is not a whole number from 1 to 16"},
      {{"--fade", "-1"}, "a.wav", "--fade '-1' is not a number of seconds from 0 to 30"},
      {{"--fade", "30.5"}, "a.wav", "--fade '30.5' is not a number of seconds from 0 to 30"},
      {{"--fade", "nan"}, "a.wav", "--fade 'nan' is not a number of seconds from 0 to 30"},
      {{"--format", "aiff"}, "a.wav", "--format 'aiff' is not one of wav16, wav24, flac, ogg, mp3"},
      {{}, "a.aiff", "does not end in a supported extension (.wav, .flac, .ogg, .mp3); or give --format"},
      {{}, "a", "does not end in a supported extension"},
      {{"--mode", "seamless", "--fade", "2"}, "a.wav", "--loops and --fade go with --mode loops"},
      {{"--loops"}, "a.wav", "--loops needs a value"},
      {{"--bars", "4"}, "a.wav", "unknown option '--bars'"},
  };
  const std::string path = song();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"export", path, out(c.out)};
    // The options follow the song and the output, so a trailing --loops really has nothing after
    // it to take as its value.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("varkoon-cli export: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: varkoon-cli export SONG OUT"), std::string::npos);
    // Checked inside the loop, so a file left by a refused command is blamed on the case that left
    // it.
    EXPECT_EQ(filesWritten(), 0u);
  }
  const Outcome missing = run({"export", path});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("export needs a song and an output file"), std::string::npos);
}

// An intro slot before two that loop: a seamless export says where the loop
// starts, in every format and for stems too; other modes say nothing. MP3
// cannot hold the loop exactly, which is said on stderr.
TEST_F(ExportCli, ASeamlessSongWithAnIntroPrintsItsLoopStart) {
  // Three order slots of one bar, with the loop starting at the second. The null in the last slot
  // silences pulse 1 there, but the slot still takes its full bar.
  const std::string path = song(R"({"bars":1,"channels":[{"kind":"pulse1","patterns":[{"notes":[{"pitch":60,"start":0,)"
                                R"("length":4}]},{"notes":[{"pitch":64,"start":2,"length":4}]}]}],)"
                                R"("loopStart":1,"order":[[0,0,0,0],[1,0,0,0],[null,0,0,0]],"version":2})");
  // The intro is one bar, 88200 frames or 2 s; the two looping slots make 176400.
  const std::string said = "The loop starts at frame 88200 (2.000 s) and lasts 176400 frames.\n";
  for (const auto& [name, options, expected] :
       {std::tuple{"intro.wav", std::vector<std::string>{"--mode", "seamless"}, said},
        {"intro.flac", {"--mode", "seamless", "--stems"}, said},
        {"intro.mp3", {"--mode", "seamless"}, said},
        {"all.mp3", {"--mode", "one-pass"}, ""},
        {"all.wav", {"--mode", "loops", "--loops", "1", "--fade", "0"}, ""}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args{"export", path, out(name)};
    args.insert(args.end(), options.begin(), options.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // The one-pass MP3 must stay quiet: the warning belongs to seamless looping in MP3, not to MP3
    // as such. The name is a C string, so it is wrapped before comparing; otherwise pointers would
    // be compared.
    EXPECT_EQ(r.err, std::string(name) == "intro.mp3" ? "varkoon-cli export: " + std::string(inexactLoopWarning) + "\n"
                                                       : "");
  }
  // One loop pass without a fade plays the intro bar and then two looping bars, so three bars of
  // 88200 frames at 4 bytes, 1058444 bytes with the header.
  EXPECT_EQ(readWholeFile(out("all.wav")).value().size(), 44 + 4 * 3 * onePass) << "the intro and one loop pass";
}

TEST_F(ExportCli, WithoutOptionsTheFileIsThePlainExportersOwn) {
  const std::string path = song();
  ASSERT_EQ(run({"export", path, out("song.wav")}).status, 0);
  // The exporter returns an error when it fails, so false is success. Comparing whole files also
  // requires the output to depend on nothing but the song, such as the file's name or the time.
  ASSERT_FALSE(wav_exporter::exportProject(project_store::decode(readWholeFile(path).value()).value(), out("plain.wav")));
  EXPECT_EQ(readWholeFile(out("song.wav")).value(), readWholeFile(out("plain.wav")).value());
}

// A document with effects, an envelope and a drawn wave is read whole by the
// command-line tool and sounds different from the same notes without them.
TEST_F(ExportCli, EffectsEnvelopesAndDrawnWavesReachTheFile) {
  // Thirty-two levels from 0 to 15, drawn unevenly so that they cannot be mistaken for a regular
  // shape.
  const std::string levels = "[0,2,4,6,8,10,12,14,15,15,15,15,15,15,15,15,0,0,0,0,0,0,0,0,3,3,3,3,9,9,9,9]";
  const std::string expressive =
      R"({"bars":1,"channels":[{"kind":"pulse1","envelope":{"attack":0.002,"decay":0.18,"release":0.05,"sustain":0},)"
      R"("notes":[{"arp":[4,7],"pitch":60,"start":0,"length":8,"vibrato":2}]},)"
      R"({"kind":"wave","waveTable":)" + levels + R"(,"notes":[{"pitch":48,"slide":55,"start":0,"length":16}]}]})";
  const std::string plain =
      R"({"bars":1,"channels":[{"kind":"pulse1","notes":[{"pitch":60,"start":0,"length":8}]},)"
      R"({"kind":"wave","notes":[{"pitch":48,"start":0,"length":16}]}]})";
  // The next song() call overwrites the document this path names, so the expressive export has to
  // come before the plain one.
  const std::string path = song(expressive);
  ASSERT_EQ(run({"export", path, out("expressive.wav")}).status, 0);
  ASSERT_FALSE(wav_exporter::exportProject(project_store::decode(expressive).value(), out("direct.wav")));
  // Equality with the direct export shows that the tool drops nothing; the inequality below shows
  // that the settings are heard at all. Without the second check, an exporter that ignored them
  // would pass.
  EXPECT_EQ(readWholeFile(out("expressive.wav")).value(), readWholeFile(out("direct.wav")).value());
  ASSERT_EQ(run({"export", song(plain), out("plain.wav")}).status, 0);
  EXPECT_NE(readWholeFile(out("expressive.wav")).value(), readWholeFile(out("plain.wav")).value());
  // The settings change the sound but not the length of the song.
  EXPECT_EQ(readWholeFile(out("expressive.wav")).value().size(), readWholeFile(out("plain.wav")).value().size());
}

// The format follows the extension unless given; each file starts as its
// format does and holds what the mode asks for.
TEST_F(ExportCli, OptionsChooseTheModeFormatAndStems) {
  // The first case gives --loops without --mode and still gets loops: two passes plus a 1 s fade,
  // 220500 frames. The second leaves the numbers out and gets two passes and a 5 s fade, 396900
  // frames. The upper-case .OGG shows that case does not matter in an extension, and named.ogg
  // shows that --format outranks it.
  const struct {
    std::vector<std::string> options;
    std::string out, magic;
    size_t bytes;  // 0: not checked (compressed)
  } cases[] = {
      {{"--loops", "2", "--fade", "1"}, "loops.wav", "RIFF", 44 + 4 * (2 * onePass + 44100)},
      {{"--mode", "loops"}, "default.wav", "RIFF", 44 + 4 * (2 * onePass + 5 * 44100)},
      {{"--format", "wav24"}, "deep.wav", "RIFF", 44 + 6 * onePass},
      {{"--mode", "seamless"}, "loop.flac", "fLaC", 0},
      {{"--mode", "seamless"}, "loop.OGG", "OggS", 0},
      {{"--format", "flac"}, "named.ogg", "fLaC", 0},
      {{"--mode", "one-pass"}, "song.mp3", "", 0},
  };
  const std::string path = song();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::vector<std::string> args{"export", path, out(c.out)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::string file = readWholeFile(out(c.out)).value();
    EXPECT_EQ(file.substr(0, c.magic.size()), c.magic);
    if (c.bytes) {
      EXPECT_EQ(file.size(), c.bytes);
    }
  }
  ASSERT_EQ(run({"export", path, out("stems.ogg"), "--stems", "--mode", "seamless"}).status, 0);
  // Stems put the channel's name before the extension. Channels without notes get no file, and no
  // mix is written under the name that was given.
  EXPECT_TRUE(std::filesystem::exists(out("stems-pulse1.ogg")));
  EXPECT_TRUE(std::filesystem::exists(out("stems-noise.ogg")));
  EXPECT_FALSE(std::filesystem::exists(out("stems.ogg")));
  EXPECT_FALSE(std::filesystem::exists(out("stems-wave.ogg")));
}

// Three passes of the longest song in 24-bit would be 4.9 GB, past what the
// WAV sizes hold; refused at once, without a file.
TEST_F(ExportCli, AWavPast4GBIsRefusedWithTheLengthThatFits) {
  // Three passes last 18432 s; at 44100 frames of 6 bytes a second that is about 4.88 GB. The
  // sizes in a WAV header have 32 bits, and 4 GB at that rate lasts the 4 h 30 min 31 s in the
  // message. At 16 bits the same song would fit.
  const std::string path = song(longestSong());
  for (const auto& name : {"big.wav", "stems.wav"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args{"export", path, out(name), "--format", "wav24", "--mode", "loops", "--loops", "3"};
    if (name == std::string("stems.wav")) args.push_back("--stems");
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("longer than a 24-bit WAV file can hold (4 GB, at most 4 h 30 min 31 s)"), std::string::npos)
        << r.err;
  }
  // Temporary files count too, so the length must be checked before anything is opened in the
  // folder.
  EXPECT_EQ(filesWritten(), 0u);
}

// Whether process `pid` has a file open in `folder`, as an export has its
// temporary file.
bool writesIn(pid_t pid, const std::filesystem::path& folder) {
  // On Linux, /proc lists a process's open files as symbolic links to their paths. The process may
  // end or close a file while the list is read, so errors go into codes and end or skip the step
  // instead of throwing.
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
       !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // The added slash keeps a folder whose name merely begins with this one's from matching.
    if (std::filesystem::read_symlink(it->path(), ignored).string().starts_with(folder.string() + "/")) return true;
  }
  return false;
}

// A stems export killed before its commit can leave its staged files, named
// after the stems; the next export into the folder removes them, and only
// them.
TEST_F(ExportCli, AKilledStemsExportLeavesNothingAfterTheNextExport) {
  // Spawned directly because run() hands back the outcome of a finished command, and this one has
  // to be killed midway. The longest song keeps it busy long enough. The strings are named and not
  // const because argv needs writable pointers that stay valid through the call.
  std::string args[] = {VARKOON_CLI_BINARY, "export", song(longestSong()), out("song.wav"), "--stems"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Killing it before it has opened its output would prove nothing, so the test waits until it
  // sees a file open in the folder, for at most 20 s.
  while (!writesIn(pid, dir_.path()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(writesIn(pid, dir_.path())) << "the export never started writing";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  // What it leaves when killed while its stems wait, named, for their commit,
  // on any filesystem: the stems of an earlier song's channels included.
  const std::string killed = std::to_string(pid);
  // A staged name is a dot, the final file name, .tmp-, the process id and a number. That process
  // has been waited for, so its id belongs to nobody running. The next song has no wave channel,
  // yet the old wave stem must go as well.
  const std::vector<std::string> staged{".song.wav.tmp-" + killed + "-1", ".song-pulse1.wav.tmp-" + killed + "-2",
                                        ".song-noise.wav.tmp-" + killed + "-3", ".song-wave.wav.tmp-" + killed + "-4"};
  // Near misses, one for each part of the rule: .part- instead of .tmp-, no leading dot, another
  // output's name, and the id of a process still running, here the test's own. Removing the last
  // kind would destroy the work of an export in progress.
  const std::vector<std::string> others{".song-pulse1.wav.part-" + killed, "song-pulse1.wav.tmp-" + killed + "-5",
                                        ".other.wav.tmp-" + killed + "-6",
                                        ".song-pulse2.wav.tmp-" + std::to_string(::getpid()) + "-7"};
  for (const auto& name : staged) std::ofstream(dir_ / name) << "partial";
  for (const auto& name : others) std::ofstream(dir_ / name) << "someone else's";

  const Outcome r = run({"export", song(), out("song.wav"), "--stems"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& name : staged) EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(out("song-pulse1.wav")));
  // Four files of others plus the pulse 1 and noise stems make six. The count also covers whatever
  // the killed process really left, under names the test does not know.
  EXPECT_EQ(filesWritten(), others.size() + 2) << "the two stems and the others' files";

  // A leftover of the output's own name must be cleared by an export without stems too.
  std::ofstream(dir_ / staged[0]) << "partial";
  ASSERT_EQ(run({"export", song(), out("song.wav")}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / staged[0])) << "the plain export clears its own too";
}

TEST_F(ExportCli, ExportMidiWritesAStandardMidiFile) {
  const Outcome r = run({"export-midi", song(), out("song.mid")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The length 14 is given because the header contains zero bytes, at which a plain literal would
  // end.
  EXPECT_EQ(readWholeFile(out("song.mid")).value().substr(0, 14), std::string("MThd\0\0\0\x06\0\x01\0\x03\x01\xE0", 14));
  // Removed so that the count at the end covers the failed commands alone.
  std::filesystem::remove(out("song.mid"));
  const Outcome empty = run({"export-midi", song("{}"), out("empty.mid")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "There are no notes to export yet.\n");
  // A missing output is a usage error, 2, unlike the empty song above, which is understood but
  // cannot be exported, 1.
  EXPECT_EQ(run({"export-midi", song()}).status, 2);
  EXPECT_EQ(filesWritten(), 0u);
}

TEST_F(ExportCli, ExportUgeWritesAGameBoySongAndSaysWhatIsNotExact) {
  const Outcome r = run({"export-uge", song(), out("song.uge")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = readWholeFile(out("song.uge")).value();
  // Here too the length is spelled out, since the literal has zero bytes inside.
  EXPECT_EQ(bytes.substr(0, 9), std::string("\x06\0\0\0\x04song", 9));
  // One order: pulse 1's and the noise channel's patterns, and silence.
  EXPECT_EQ(bytes.size(), 63718u + 1092 * 3 + 16 * 1);
  // The status is 0 although stderr is not empty: an approximation is a remark, not a failure, so
  // callers must go by the status.
  EXPECT_NE(r.err.find("envelopes are approximated"), std::string::npos) << r.err;

  const Outcome vblank = run({"export-uge", song(), out("frame.uge"), "--tick-rate", "vblank"});
  EXPECT_EQ(vblank.status, 0) << vblank.err;
  // The same song with another tick rate must give other bytes, or the option would have been
  // accepted and ignored.
  EXPECT_NE(readWholeFile(out("frame.uge")).value(), bytes);

  const struct {
    // Each case brings its own document and the arguments that follow it. Usage errors and failed
    // exports are mixed, so the loop asks for a status other than 0 and tells the cases apart by
    // their message.
    std::string json;
    std::vector<std::string> rest;
    std::string message;
  } refused[] = {{"{}", {out("empty.uge")}, "There are no notes to export yet.\n"},
                 {longestSong(), {out("long.uge")}, "The song is too long for a Game Boy song"},
                 {oneNote, {out("x.uge"), "--tick-rate", "ntsc"}, "--tick-rate must be gbstudio or vblank"},
                 {oneNote, {}, "Usage: varkoon-cli export-uge"},
                 {oneNote, {(songs_ / "song.varkoon").string()}, "it is the song document itself"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    // The document is rewritten at the same path for each case, so the last one, whose output is
    // that path, really does point at its own input.
    std::vector<std::string> args{"export-uge", song(c.json)};
    args.insert(args.end(), c.rest.begin(), c.rest.end());
    const Outcome no = run(args);
    EXPECT_NE(no.status, 0);
    EXPECT_NE(no.err.find(c.message), std::string::npos) << no.err;
  }
  // These are song.uge and frame.uge from the two successful runs; a refused command may add
  // nothing.
  EXPECT_EQ(filesWritten(), 2u);
}

}  // namespace
}  // namespace varkoon
