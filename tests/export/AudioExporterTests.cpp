/*
 * Exports small songs built in code to real files in a temporary folder and checks what ends up on
 * disk. The usual path is song() for the music, settings() for the options, exportAudio() for the
 * file, then readBack() for the decoded samples or riffChunk() and commandOutput() for the loop
 * metadata. The reference for the sound is the renderer itself, run through rendered() without any
 * encoder. exportAudio() returns something that is true on failure, so ASSERT_FALSE around it
 * means the export succeeded. The failure tests put older files in place first, then check their
 * contents and count the folder's entries to catch leftovers. The tests share no state, as each
 * makes its own folder.
 */
#include "export/AudioExporter.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AudioFiles.hpp"
#include "audio/Songs.hpp"
#include "export/SongRenderer.hpp"
#include "export/WAVExporter.hpp"
#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::note;
using testkit::TempDir;

// Tones on both pulses and the wave channel and a drum beat, with notes that
// ring past the loop end; 2 bars at 150 BPM are 141120 frames.
Project song(int64_t tempo = 150, int64_t bars = 2) {
  // Frames follow from tempo and bars: 2 bars are 8 beats of 60 / 150 = 0.4 s, so 3.2 s at 44100
  // Hz gives 141120. The lengths expected in the tests rest on this, so a change of the defaults
  // here changes those numbers too.
  Project p = testkit::emptySong(bars, true, tempo);
  // The last tick depends on the number of bars, so the notes placed by it stay at the loop end
  // for any length of song.
  const int64_t last = p.totalTicks() - 1;
  p.channels[0].notesToEdit(0) = {note(72, 0, 6), note(76, 8, 4, 9), note(79, last - 1, 2)};
  p.channels[1].notesToEdit(0) = {note(64, 4, 8, 12)};
  p.channels[2].notesToEdit(0) = {note(48, 0, last + 1, 11)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(2, 4, 1), note(1, 8, 1), note(2, last, 1)};
  return p;
}

// Fields not set here, such as the number of passes, keep their defaults. The tests of
// loopsAndFade count on those being two passes and a fade of 5 s.
ExportSettings settings(AudioFormat format, ExportMode mode = ExportMode::onePass, bool stems = false) {
  ExportSettings s;
  s.format = format;
  s.mode = mode;
  s.stems = stems;
  return s;
}

// Gives one float per frame, as both output channels carry the same signal.
std::vector<float> rendered(const RenderPlan& plan) {
  std::vector<float> out(plan.frames);
  SongRenderer renderer(plan);
  // Each call gets the part of the buffer that is still unfilled, since framesDone() moves on with
  // every block. The loop ends when the renderer delivers no more frames.
  while (renderer.next(std::span(out).subspan(renderer.framesDone())) > 0) {
  }
  return out;
}

// Counts files and folders directly inside the folder, without descending. A temporary file left
// behind by an export would raise the count.
size_t entriesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Collects only what the command prints to standard output, in pieces of up to 255 characters that
// are joined again, so long lines stay whole. The result is empty if the pipe cannot be opened.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

// RIFF numbers are little-endian, so the loop starts at the highest byte, at + 3, and shifts down
// to the lowest. The bytes 88 58 01 00 give 0x00015888, which is 88200. The caller must make sure
// that four bytes exist at this place.
uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // The cast to uint8_t is needed where char is signed: a byte such as 0x88 would otherwise be
  // extended to a negative number and set all the higher bits of v.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// The body of a RIFF chunk, found by walking the chunk list.
std::string riffChunk(const std::string& file, const std::string& id) {
  // The first 12 bytes are the RIFF tag, the file size and the form type. Every chunk then has 8
  // bytes of header, so the walk stops when no whole header is left.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = u32At(file, at + 4);
    if (file.compare(at, 4, id) == 0) return file.substr(at + 8, size);
    // Chunk bodies are padded to an even length, and the pad byte is not part of the stored size.
    // A body of 5 bytes moves the walk on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST(AudioExporter, ThePlainOnePassWavIsThePlainExportersFileByteForByte) {
  Project mutedChannel = song();
  mutedChannel.channels[1].muted = true;
  const Project cases[] = {song(), mutedChannel, testkit::denseSong(1, 128), song(40, 1)};
  const TempDir dir;
  for (const Project& p : cases) {
    SCOPED_TRACE(::testing::Message() << p.tempo << " BPM, " << p.bars << " bars");
    ASSERT_FALSE(wav_exporter::exportProject(p, dir / "plain.wav"));
    // Default settings are used on purpose: the comparison also pins the defaults to a one-pass
    // 16-bit WAV without stems.
    ASSERT_FALSE(audio_exporter::exportAudio(p, ExportSettings{}, dir / "new.wav"));
    EXPECT_EQ(readWholeFile(dir / "new.wav").value(), readWholeFile(dir / "plain.wav").value());
  }
}

// Each format reads back as 44100 Hz stereo of the right length whose first
// second is the 16-bit render: exactly for WAV and FLAC (WAV 24-bit cut to 16
// bits), and for Ogg and MP3 within what a perceptual codec keeps.
TEST(AudioExporter, EveryFormatReadsBackAsTheRender) {
  const Project p = song();
  // The faded export is two passes and 5 s of fade: 282240 + 220500 = 502740 frames. The other two
  // modes are exactly one pass long.
  const struct {
    ExportMode mode;
    size_t frames;
  } modes[] = {{ExportMode::onePass, 141120}, {ExportMode::seamless, 141120},
               {ExportMode::loopsAndFade, 2 * 141120 + 5 * 44100}};
  const TempDir dir;
  for (const auto& m : modes) {
    // One reference serves all formats of a mode, because the format decides only how the rendered
    // samples are stored.
    const auto reference = rendered(renderPlan(p, settings(AudioFormat::wav16, m.mode)));
    for (const AudioFormat format : audio_format::allCases) {
      SCOPED_TRACE(::testing::Message() << audio_format::label(format) << ", " << export_mode::label(m.mode));
      const auto path = dir / ("song." + std::string(audio_format::extension(format)));
      ASSERT_FALSE(audio_exporter::exportAudio(p, settings(format, m.mode), path));
      const auto r = testkit::readBack(path);
      ASSERT_TRUE(r.opened);
      EXPECT_EQ(r.frames, static_cast<int64_t>(m.frames));
      EXPECT_EQ(r.rate, 44100);
      EXPECT_EQ(r.channels, 2);
      ASSERT_GE(r.left.size(), 44100u);
      EXPECT_EQ(r.left, r.right);
      // For lossy formats only the length, rate and channels are checked here, since their samples
      // differ from the render.
      if (format == AudioFormat::ogg || format == AudioFormat::mp3) continue;
      for (size_t i = 0; i < 44100; ++i) {
        const int pcm16 = wav_exporter::pcm16(reference[i]);
        if (format == AudioFormat::wav24) {
          // The decoded words are 32 bits wide with the sample in the upper bits, so dividing by
          // 256 gives the 24-bit value. It is then scaled from full scale 8388607 to 32767. The
          // two depths round separately, hence the tolerance: 4194304 becomes about 16383.5, which
          // 16 bits can hold only as a neighbouring whole number.
          ASSERT_NEAR(r.leftWords[i] / 256 / 8388607.0 * 32767.0, pcm16, 1.0) << i;
        } else {
          ASSERT_EQ(r.leftWords[i] / 65536, pcm16) << i;
        }
      }
    }
  }
}

// A perceptual codec keeps the waveform of tones where they carry their
// energy (an SNR above 30 dB below 4 kHz) and the loudness of noise, whose
// waveform it may replace by design.
TEST(AudioExporter, LossyFormatsKeepTheTonesAndTheLoudnessOfTheDrums) {
  // Tones and drums are split into two songs because they are judged differently, and noise in the
  // mix would spoil the signal-to-noise ratio of the tones.
  Project tones = song();
  tones.channels[3].notesToEdit(0).clear();
  Project drums = song();
  for (size_t i = 0; i < 3; ++i) drums.channels[i].notesToEdit(0).clear();
  const TempDir dir;
  for (const AudioFormat format : {AudioFormat::ogg, AudioFormat::mp3}) {
    SCOPED_TRACE(audio_format::label(format));
    const auto path = dir / ("song." + std::string(audio_format::extension(format)));
    ASSERT_FALSE(audio_exporter::exportAudio(tones, settings(format), path));
    const auto reference = rendered(renderPlan(tones, ExportSettings{}));
    const auto decoded = testkit::readBack(path).left;
    // Both signals go through the same low-pass, so the filter's own effect on level and phase is
    // the same on each side and only the codec's error remains.
    EXPECT_GT(testkit::snrDb(testkit::lowPassed(reference, 4000, 44100), testkit::lowPassed(decoded, 4000, 44100), 44100),
              30.0);
    // This overwrites the file with the tones, which is fine because those samples are already
    // decoded into memory.
    ASSERT_FALSE(audio_exporter::exportAudio(drums, settings(format), path));
    const double level = testkit::rms(rendered(renderPlan(drums, ExportSettings{})), 44100);
    // The ratio of the two levels in decibels must be within 1 dB of zero, so the decoded loudness
    // may lie between about 0.89 and 1.12 times the rendered one.
    EXPECT_NEAR(20 * std::log10(testkit::rms(testkit::readBack(path).left, 44100) / level), 0.0, 1.0);
  }
}

// The layout game engines read: one forward loop, start 0, end N - 1; and
// LOOPSTART=0, LOOPLENGTH=N in FLAC and Ogg comments, as their own tools
// list them.
TEST(AudioExporter, SeamlessLoopsCarryLoopPointsOverTheWholeFile) {
  const Project p = song(128, 1);  // a fractional loop: 82687.5 frames, rounded to 82688
  const TempDir dir;
  for (const AudioFormat format : audio_format::allCases) {
    SCOPED_TRACE(audio_format::label(format));
    const auto path = dir / ("loop." + std::string(audio_format::extension(format)));
    ASSERT_FALSE(audio_exporter::exportAudio(p, settings(format, ExportMode::seamless), path));
    EXPECT_EQ(testkit::readBack(path).frames, 82688);
    switch (format) {
      case AudioFormat::wav16:
      case AudioFormat::wav24: {
        const std::string smpl = riffChunk(readWholeFile(path).value(), "smpl");
        // A smpl chunk is a fixed part of 36 bytes followed by 24 bytes for each loop. Asserting
        // the size first keeps the reads below inside the string.
        ASSERT_EQ(smpl.size(), 36u + 24u);
        EXPECT_EQ(u32At(smpl, 28), 1u);      // loops
        EXPECT_EQ(u32At(smpl, 36 + 4), 0u);  // forward
        EXPECT_EQ(u32At(smpl, 36 + 8), 0u);
        // The end is the last frame played, not the one after it, so 82688 frames give 82687. One
        // more would point past the end of the data.
        EXPECT_EQ(u32At(smpl, 36 + 12), 82687u);
        EXPECT_EQ(u32At(smpl, 36 + 20), 0u);  // for ever
        break;
      }
      case AudioFormat::flac:
        // The path is in single quotes because the command goes through a shell.
        EXPECT_EQ(commandOutput("metaflac --show-tag=LOOPSTART --show-tag=LOOPLENGTH '" + path.string() + "'"),
                  "LOOPSTART=0\nLOOPLENGTH=82688\n");
        break;
      case AudioFormat::ogg:
        // This lists all comments of the file, so the comparison also shows that no tags other
        // than these two were written.
        EXPECT_EQ(commandOutput("vorbiscomment -l '" + path.string() + "'"), "LOOPSTART=0\nLOOPLENGTH=82688\n");
        break;
      case AudioFormat::mp3: break;
    }
  }
  // The reverse case: a file meant to be played once must carry no loop points, or a game engine
  // would repeat it.
  for (const AudioFormat format : {AudioFormat::wav16, AudioFormat::flac}) {
    SCOPED_TRACE(audio_format::label(format));
    const auto path = dir / ("once." + std::string(audio_format::extension(format)));
    ASSERT_FALSE(audio_exporter::exportAudio(p, settings(format), path));
    EXPECT_EQ(riffChunk(readWholeFile(path).value(), "smpl"), "");
    EXPECT_EQ(commandOutput("metaflac --show-tag=LOOPLENGTH '" + path.string() + "' 2>/dev/null"), "");
  }
}

// A slot of intro before the loop of two slots: the loop begins after the
// intro's frames and runs to the last one.
TEST(AudioExporter, AnIntroPutsTheLoopStartAfterIt) {
  Project p = song(120, 1);  // 88200 frames a slot
  // Slot 0 is the intro and slots 1 and 2 are the loop, as loopStart is an index into the order.
  p.order = {Slot{{0, std::nullopt, 0, 0}}, Slot{}, Slot{{0, 0, std::nullopt, 0}}};
  p.loopStart = 1;
  const TempDir dir;
  for (const AudioFormat format : {AudioFormat::wav24, AudioFormat::flac, AudioFormat::ogg}) {
    SCOPED_TRACE(audio_format::label(format));
    const auto path = dir / ("loop." + std::string(audio_format::extension(format)));
    ASSERT_FALSE(audio_exporter::exportAudio(p, settings(format, ExportMode::seamless), path));
    EXPECT_EQ(testkit::readBack(path).frames, 3 * 88200);
    if (format == AudioFormat::wav24) {
      const std::string smpl = riffChunk(readWholeFile(path).value(), "smpl");
      ASSERT_EQ(smpl.size(), 36u + 24u);
      EXPECT_EQ(u32At(smpl, 36 + 8), 88200u);
      // The WAV chunk stores start and inclusive end, 88200 and 264599, while the tags store start
      // and length, 264600 - 88200 = 176400. Both describe the same loop.
      EXPECT_EQ(u32At(smpl, 36 + 12), 3 * 88200u - 1);
    }
    if (format == AudioFormat::flac) {
      EXPECT_EQ(commandOutput("metaflac --show-tag=LOOPSTART --show-tag=LOOPLENGTH '" + path.string() + "'"),
                "LOOPSTART=88200\nLOOPLENGTH=176400\n");
    }
    if (format == AudioFormat::ogg) {
      EXPECT_EQ(commandOutput("vorbiscomment -l '" + path.string() + "'"), "LOOPSTART=88200\nLOOPLENGTH=176400\n");
    }
  }
}

// Encoded straight into the temporary file: a disk that fills up halfway is
// reported with the system's reason and the old file stays.
TEST(AudioExporter, AFullDiskMidwayKeepsTheOldFile) {
  const TempDir dir;
  const auto mountPoint = dir / "small";
  std::filesystem::create_directory(mountPoint);
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped rather than
  // failed without them.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  for (const AudioFormat format : {AudioFormat::wav16, AudioFormat::wav24, AudioFormat::flac, AudioFormat::ogg}) {
    SCOPED_TRACE(audio_format::label(format));
    const auto path = mountPoint / ("song." + std::string(audio_format::extension(format)));
    ASSERT_FALSE(atomicWrite(path, "old"));
    ExportSettings loops = settings(format, ExportMode::loopsAndFade);
    // Sixteen passes and the fade are 2478420 frames, about 9.9 MB as 16-bit WAV, against a disk
    // of 256 KB. The space therefore runs out during encoding and not at the first write.
    loops.passes = 16;
    const auto error = audio_exporter::exportAudio(song(), loops, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "cannot write " + path.string() + ": No space left on device");
    EXPECT_EQ(readWholeFile(path).value(), "old");
    // With the old file gone the disk must be empty. Anything else would be a leftover temporary
    // file, which would also take space from the next format.
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(mountPoint));
  }
  ::umount(mountPoint.c_str());
}

// The 16-bit file played twice back to back against three passes of the song
// looping live: passes 2 and 3, within 1 LSB.
TEST(AudioExporter, ASeamlessWavPlayedTwiceIsTheLiveLoopFromItsSecondPass) {
  const Project p = song(120, 4);
  const TempDir dir;
  ASSERT_FALSE(audio_exporter::exportAudio(p, settings(AudioFormat::wav16, ExportMode::seamless), dir / "loop.wav"));
  const auto file = testkit::readBack(dir / "loop.wav");
  ASSERT_EQ(file.frames, 352800);
  // The first live pass is rendered but not compared: nothing rings into it from an earlier pass,
  // whereas the file's start already holds the tails from its end.
  const auto live = testkit::liveRender(testkit::compiled(p), 3 * 352800);
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < 352800; ++i) {
      // Both rounds read the same file from its start, while the live index moves on: frame 0 is
      // compared with live frame 352800, then with 705600.
      const int expected = wav_exporter::pcm16(live[(pass + 1) * 352800 + i]);
      ASSERT_NEAR(file.leftWords[i] / 65536, expected, 1) << "pass " << pass + 2 << ", frame " << i;
    }
  }
}

TEST(AudioExporter, AStemPerChannelWithNotesThatIsNotMuted) {
  Project p = song();
  p.channels[1].muted = true;
  p.channels[2].notesToEdit(0).clear();
  const TempDir dir;
  const auto to = dir / "song.flac";
  ASSERT_FALSE(audio_exporter::exportAudio(p, settings(AudioFormat::flac, ExportMode::loopsAndFade, true), to));
  // Channel 1 is muted and channel 2 has no notes, which leaves two stems. Their names take the
  // channel before the extension, and the count of two shows that song.flac itself is not written.
  const std::vector<std::filesystem::path> expected{dir / "song-pulse1.flac", dir / "song-noise.flac"};
  EXPECT_EQ(entriesIn(dir.path()), 2u);
  for (const auto& path : expected) {
    SCOPED_TRACE(path);
    // A stem is as long as the whole mix, however few notes it has, so that the stems line up when
    // placed together.
    EXPECT_EQ(testkit::readBack(path).frames, 2 * 141120 + 5 * 44100);
  }
}

// Each stem is its channel alone through the same gain and high-pass, so the
// stems add up to the mix wherever it does not clip (24-bit files, so that
// each stem's rounding stays far below 1 LSB of 16 bits).
TEST(AudioExporter, TheStemsAddUpToTheMix) {
  Project p = testkit::denseSong(1, 150);
  // All four stems are read below, and a channel without notes gets no file, so the noise channel
  // must have a note.
  p.channels[3].notesToEdit(0).push_back(note(0, 3, 1));
  for (const ExportMode mode : export_mode::allCases) {
    SCOPED_TRACE(export_mode::label(mode));
    const TempDir dir;
    ASSERT_FALSE(audio_exporter::exportAudio(p, settings(AudioFormat::wav24, mode), dir / "mix.wav"));
    ASSERT_FALSE(audio_exporter::exportAudio(p, settings(AudioFormat::wav24, mode, true), dir / "song.wav"));
    const auto mix = testkit::readBack(dir / "mix.wav");
    std::vector<float> sum(mix.left.size(), 0.0f);
    for (const char* name : {"song-pulse1.wav", "song-pulse2.wav", "song-wave.wav", "song-noise.wav"}) {
      const auto stem = testkit::readBack(dir / name);
      ASSERT_EQ(stem.frames, mix.frames) << name;
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += stem.left[i];
    }
    size_t compared = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
      // The mix is limited to full scale but the sum is not: stems adding up to 1.2 would meet a
      // mix of 1.0. Such frames say nothing about the stems and are left out.
      if (std::abs(mix.left[i]) > 0.999f) continue;
      ++compared;
      ASSERT_NEAR(sum[i], mix.left[i], 1.0 / 32767) << i;
    }
    // Guards against an empty success: if the mix clipped nearly everywhere, the loop above would
    // skip its frames and prove little.
    EXPECT_GT(compared, sum.size() / 2);
  }
}

TEST(AudioExporter, ACancelledOrFailedExportLeavesTheOldFileAndNothingElse) {
  const TempDir dir;
  const auto old = dir / "song.ogg";
  std::ofstream(old) << "old contents";
  // One of the names that the export with stems would write, so that run also has an older file to
  // preserve.
  std::ofstream(dir / "song-pulse1.ogg") << "old stem";
  for (const bool stems : {false, true}) {
    for (const AudioFormat format : audio_format::allCases) {
      SCOPED_TRACE(::testing::Message() << audio_format::label(format) << (stems ? ", stems" : ""));
      int calls = 0;
      // The callback receives the progress as a fraction and stops the export by returning false.
      // It lets the first half pass, and more than one call shows that work was under way when the
      // export was cancelled.
      const auto cancelHalfWay = [&](double done) {
        ++calls;
        return done < 0.5;
      };
      const auto error = audio_exporter::exportAudio(song(), settings(format, ExportMode::onePass, stems), old, cancelHalfWay);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->kind, ExportError::Kind::cancelled);
      EXPECT_GT(calls, 1);
      EXPECT_EQ(readWholeFile(old).value(), "old contents");
      EXPECT_EQ(readWholeFile(dir / "song-pulse1.ogg").value(), "old stem");
      EXPECT_EQ(entriesIn(dir.path()), 2u);
    }
  }
  // A path below a regular file cannot be created by any user, so this fails even for root, whom
  // folder permissions would not stop.
  std::ofstream(dir / "plain") << "a file, not a folder";
  const auto error = audio_exporter::exportAudio(song(), settings(AudioFormat::flac), dir / "plain" / "song.flac");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, ExportError::Kind::failed);
  EXPECT_FALSE(error->description().empty());
  // The two older files and the one just made.
  EXPECT_EQ(entriesIn(dir.path()), 3u);
}

// The stems are written as one: a stem that cannot be written (a folder in
// the way of the third, a disk that fills) leaves every older stem as it was.
TEST(AudioExporter, AFailedStemLeavesEveryOlderStem) {
  const TempDir dir;
  const auto small = dir / "small";
  std::filesystem::create_directory(small);
  // Room for two of the 0.85 MB stems, not three.
  const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2200k") == 0;
  const std::vector<std::string> names{"song-pulse1.wav", "song-pulse2.wav", "song-wave.wav", "song-noise.wav"};
  struct Case {
    const char* name;
    std::filesystem::path folder;
  };
  const auto plain = dir / "plain";
  std::filesystem::create_directory(plain);
  std::vector<Case> cases{{"a folder in the way of the third", plain}};
  if (mounted) cases.push_back({"a full disk", small});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : names) std::ofstream(c.folder / name) << "old " << name;
    if (c.folder == plain) {
      std::filesystem::remove(c.folder / names[2]);
      // A file cannot be renamed over a folder, and the inner folder keeps it from being removed
      // as an empty one.
      std::filesystem::create_directories(c.folder / names[2] / "inside");
    }
    const auto error =
        audio_exporter::exportAudio(song(), settings(AudioFormat::wav24, ExportMode::onePass, true), c.folder / "song.wav");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, ExportError::Kind::failed);
    // The folder standing in for the third stem has no contents to compare, so only regular files
    // are read.
    for (const auto& name : names)
      if (std::filesystem::is_regular_file(c.folder / name)) {
        EXPECT_EQ(readWholeFile(c.folder / name).value(), "old " + name);
      }
    EXPECT_EQ(entriesIn(c.folder), names.size()) << "no temporary file is left";
    // Confirms that the song really has four stems to write, so each of the names above was at
    // stake.
    EXPECT_EQ(audio_exporter::outputPaths(song(), settings(AudioFormat::wav24, ExportMode::onePass, true),
                                          c.folder / "song.wav")
                  .size(),
              names.size());
  }
  if (mounted) ::umount(small.c_str());
}

TEST(AudioExporter, SongsWithNothingToExportAreRefused) {
  // The muted song has notes, which sets it apart from the empty one: the user gets a different
  // message, and it depends on whether stems or a mix were asked for.
  Project allMuted = song();
  for (Channel& c : allMuted.channels) c.muted = true;
  const struct {
    Project song;
    bool stems;
    ExportError::Kind kind;
    const char* message;
  } cases[] = {
      {testkit::emptySong(), false, ExportError::Kind::empty, "There are no notes to export yet."},
      {testkit::emptySong(), true, ExportError::Kind::empty, "There are no notes to export yet."},
      {allMuted, true, ExportError::Kind::noStems, "Every channel with notes is muted, so there are no stems to export."},
      {allMuted, false, ExportError::Kind::silent, "Every channel with notes is muted, so the mix would be silent."},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto error = audio_exporter::exportAudio(c.song, settings(AudioFormat::ogg, ExportMode::seamless, c.stems), dir / "x.ogg");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, c.kind);
    EXPECT_EQ(error->description(), c.message);
  }
  // A refused export must not even create the file.
  EXPECT_EQ(entriesIn(dir.path()), 0u);
}

// 1024 bars at 40 BPM, 1 h 42 min a pass: three passes of 24-bit or four of
// 16-bit would pass 4 GB, so they are refused before anything is rendered.
TEST(AudioExporter, AWavTooLongForItsSizesIsRefusedInEveryMode) {
  // 64 slots of 16 bars are 1024 bars, and at 1.5 s a beat one pass lasts 6144 s. Three passes and
  // the 5 s fade are 18437 s, or 5 h 7 min 17 s. A 24-bit file takes 264600 bytes a second, so 4
  // GB are full after about 16231 s, or 4 h 30 min 31 s.
  Project longest = song(40, 16);
  longest.order.assign(64, longest.order[0]);
  const struct {
    AudioFormat format;
    int passes;
    bool stems;
    const char* says;
  } cases[] = {
      {AudioFormat::wav24, 3, false, "The export lasts 5 h 7 min 17 s, longer than a 24-bit WAV file can hold"},
      {AudioFormat::wav24, 3, true, "(4 GB, at most 4 h 30 min 31 s)"},
      {AudioFormat::wav16, 4, false, "longer than a 16-bit WAV file can hold (4 GB, at most 6 h 45 min 47 s)"},
      {AudioFormat::wav16, 4, true, "The export lasts 6 h 49 min 41 s"},
  };
  const TempDir dir;
  std::ofstream(dir / "big.wav") << "old";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(audio_format::rawValue(c.format)) + (c.stems ? " stems" : ""));
    ExportSettings s = settings(c.format, ExportMode::loopsAndFade, c.stems);
    s.passes = c.passes;
    const auto error = audio_exporter::exportAudio(longest, s, dir / "big.wav");
    ASSERT_TRUE(error);
    // Each case looks for a different part of the message, so together they cover the length, the
    // format and the limit. Stems are refused as well because each is as long as the mix.
    EXPECT_NE(error->description().find(c.says), std::string::npos) << error->description();
  }
  EXPECT_EQ(entriesIn(dir.path()), 1u);
  EXPECT_EQ(readWholeFile(dir / "big.wav").value(), "old");
}

}  // namespace
}  // namespace varkoon
