/*
 * Checks the WAV exporter from both ends: header and sample encoding on their own, then whole
 * files written by exportProject and read back from a temporary folder. Expected lengths follow
 * from tempo and bars at 44100 frames a second, four beats a bar and 4 bytes a frame. wavData
 * builds in memory the file that a run of mono samples should give, and the render test compares
 * an exported file with it byte for byte. Later tests cover looping, muted and empty songs, a
 * failed write and the 32-bit size limit.
 */
#include "export/WAVExporter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/Songs.hpp"
#include "audio/ChipCore.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

// A whole file of the mono samples at once, the reference for the chunked writer.
std::string wavData(std::span<const float> mono) {
  std::string bytes = wav_exporter::header(mono.size());
  // encode writes through a bare pointer, 4 bytes for each mono sample, so the string must have
  // its full size before the call.
  bytes.resize(wav_exporter::headerSize + mono.size() * 4);
  wav_exporter::encode(mono, bytes.data() + wav_exporter::headerSize);
  return bytes;
}

using testkit::emptySong;
using testkit::note;
using testkit::TempDir;

uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes
  // already gathered.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// The longest export is larger than the program reads of any song file.
std::string wholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int16_t s16At(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

Project songWithOneNote(int64_t tempo, int64_t bars) {
  Project p = emptySong(bars, true, tempo);
  p.channels[0].notesToEdit(0).push_back(note(69, 0, 2));
  return p;
}

TEST(WAVExporter, HeaderIsTheFixed44BytesOfStereo16BitPCM) {
  const std::vector<float> mono(3, 0.0f);
  const std::string bytes = wavData(mono);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  // Numbers are little-endian: the RIFF size 48 is 36 + 12, 0xAC44 is 44100 frames a second, and
  // 0x2B110 is 176400 bytes a second, 4 for each frame.
  const unsigned char expected[44] = {
      'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
      4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expected, 44), 0);
  EXPECT_EQ(wavData({}).size(), 44u);
}

TEST(WAVExporter, SamplesAreCutTowardZeroAndWrittenTwice) {
  // The scale is 32767 on both sides, and samples beyond 1 or -1 are clamped. 0.5 gives 16383.5,
  // cut to 16383 where rounding would give 16384; -0.99999 gives about -32766.67, cut to -32766.
  const struct {
    float sample;
    int16_t value;
  } cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0},       {0.5f, 16383}, {-0.5f, -16383},
               {2.0f, 32767}, {-3.0f, -32767}, {1e-6f, 0},      {-0.99999f, -32766}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::vector<float> mono{c.sample};
    const std::string bytes = wavData(mono);
    EXPECT_EQ(s16At(bytes, 44), c.value);
    EXPECT_EQ(s16At(bytes, 46), c.value);
  }
  const std::vector<float> extremes{1.0f, -1.0f};
  const std::string bytes = wavData(extremes);
  EXPECT_EQ(bytes.substr(44), std::string("\xFF\x7F\xFF\x7F\x01\x80\x01\x80", 8));
}

TEST(WAVExporter, ExportsExactlyOnePassOfTheSong) {
  // Frames are bars * 4 * 60 / tempo * 44100. Four bars at 120 BPM last 8 s, 352800 frames; one
  // bar at 128 BPM is 82687.5 frames and comes out as 82688, so the half frame is not dropped.
  const struct {
    int64_t tempo, bars;
    uint32_t frames;
  } cases[] = {{120, 4, 352800}, {128, 1, 82688}, {300, 1, 35280}, {40, 16, 4233600}};
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM, " << c.bars << " bars");
    const auto path = dir / "song.wav";
    // An empty optional means success, so the assertion fails when an error is returned.
    ASSERT_FALSE(wav_exporter::exportProject(songWithOneNote(c.tempo, c.bars), path));
    const std::string file = wholeFile(path);
    ASSERT_EQ(file.size(), 44u + 4u * c.frames);
    EXPECT_EQ(u32At(file, 4), 36u + 4u * c.frames);
    EXPECT_EQ(u32At(file, 40), 4u * c.frames);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
  }
}

TEST(WAVExporter, DefaultSongFileIs1411244Bytes) {
  const TempDir dir;
  const auto path = dir / "default.wav";
  ASSERT_FALSE(wav_exporter::exportProject(songWithOneNote(120, 4), path));
  EXPECT_EQ(std::filesystem::file_size(path), 1411244u);
  const std::string file = readWholeFile(path).value();
  EXPECT_EQ(u32At(file, 4), 1411236u);
}

TEST(WAVExporter, ChannelsAreIdenticalAndTheSongIsAudible) {
  Project p = songWithOneNote(120, 1);
  p.channels[3].notesToEdit(0).push_back(note(0, 4, 1));
  const TempDir dir;
  ASSERT_FALSE(wav_exporter::exportProject(p, dir / "a.wav"));
  const std::string file = readWholeFile(dir / "a.wav").value();
  int loudest = 0;
  for (size_t at = 44; at < file.size(); at += 4) {
    ASSERT_EQ(s16At(file, at), s16At(file, at + 2)) << at;
    loudest = std::max(loudest, std::abs(static_cast<int>(s16At(file, at))));
  }
  EXPECT_GT(loudest, 3000);
}

TEST(WAVExporter, TheFileHoldsTheSynthesizersOnePassRender) {
  Project p = testkit::denseSong(1, 150);
  // The reference is compiled with looping off. The exporter later gets the same song with looping
  // on and must still give the same bytes.
  p.loop = false;
  const auto pattern = testkit::compiled(p);
  ChipCore core(pattern, 44100);
  core.rewind();
  std::vector<float> mono(70560);  // 1 bar at 150 BPM
  // The last piece is shorter: 70 pieces of 1000 samples and one of 560.
  for (size_t done = 0; done < mono.size(); done += 1000)
    core.render(mono.data() + done, static_cast<int>(std::min<size_t>(1000, mono.size() - done)));
  p.loop = true;
  const TempDir dir;
  ASSERT_FALSE(wav_exporter::exportProject(p, dir / "dense.wav"));
  EXPECT_EQ(readWholeFile(dir / "dense.wav").value(), wavData(mono));
}

TEST(WAVExporter, LoopingSongsExportOnePassAndReplaceAnExistingFile) {
  Project looping = songWithOneNote(120, 1);
  looping.channels[0].notesToEdit(0).push_back(note(69, 14, 2));  // still sounding at the end
  Project once = looping;
  once.loop = false;
  const TempDir dir;
  {
    std::ofstream(dir / "loop.wav") << "old contents";
  }
  ASSERT_FALSE(wav_exporter::exportProject(looping, dir / "loop.wav"));
  ASSERT_FALSE(wav_exporter::exportProject(once, dir / "once.wav"));
  EXPECT_EQ(readWholeFile(dir / "loop.wav").value(), readWholeFile(dir / "once.wav").value());
}

TEST(WAVExporter, MutedNotesStillCountAsASong) {
  Project p = songWithOneNote(120, 1);
  p.channels[0].muted = true;
  const TempDir dir;
  ASSERT_FALSE(wav_exporter::exportProject(p, dir / "muted.wav"));
  const std::string file = readWholeFile(dir / "muted.wav").value();
  // One bar at 120 BPM is 2 s, 88200 frames. Muting silences the channel without shortening the
  // file, and the silence must be exact zeros.
  EXPECT_EQ(file.size(), 44u + 4u * 88200u);
  EXPECT_EQ(file.find_first_not_of('\0', 44), std::string::npos);
}

TEST(WAVExporter, AnEmptySongIsRefusedAndWritesNothing) {
  const TempDir dir;
  const auto error = wav_exporter::exportProject(emptySong(), dir / "empty.wav");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, ExportError::Kind::empty);
  EXPECT_EQ(error->description(), "There are no notes to export yet.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WAVExporter, AFailedWriteCarriesTheSystemsDescriptionAndLeavesNoFile) {
  const TempDir dir;
  {
    std::ofstream(dir / "plain") << "a file, not a folder";
  }
  // A regular file in the parent's place makes the write fail even for root, which a folder
  // without write permission would not.
  const auto error = wav_exporter::exportProject(songWithOneNote(120, 1), dir / "plain" / "out.wav");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, ExportError::Kind::failed);
  EXPECT_FALSE(error->description().empty());
  EXPECT_EQ(error->description(), error->detail);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// The RIFF and data sizes are 32-bit: one frame more than fits is refused,
// with the length that does fit, rather than written with wrapped sizes.
TEST(WAVExporter, TheLongestFileFitsTheRiffSizes) {
  const struct {
    size_t bytesPerFrame, otherBytes;
  } files[] = {{4, 44}, {6, 44}, {4, 112}, {6, 112}};
  for (const auto& f : files) {
    SCOPED_TRACE(std::to_string(f.bytesPerFrame) + " " + std::to_string(f.otherBytes));
    // Integer division gives whole frames: for 4 and 44 it is 4294967251 / 4 = 1073741812. A
    // double holds whole numbers of this size exactly, so most + 1 is really one frame more.
    const double most = static_cast<double>((uint64_t{0xFFFFFFFF} - f.otherBytes) / f.bytesPerFrame);
    EXPECT_FALSE(wav_exporter::lengthRefusal(most, f.bytesPerFrame, f.otherBytes));
    EXPECT_FALSE(wav_exporter::lengthRefusal(0, f.bytesPerFrame, f.otherBytes));
    EXPECT_TRUE(wav_exporter::lengthRefusal(most + 1, f.bytesPerFrame, f.otherBytes));
  }
  // 20000 s is 5 h 33 min 20 s. The limit is 4294967183 / 6 = 715827863 frames, about 16231.9 s,
  // shown as 4 h 30 min 31 s with the fraction cut.
  const auto refusal = wav_exporter::lengthRefusal(44100.0 * 20000, 6, 112);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->description(),
            "The export lasts 5 h 33 min 20 s, longer than a 24-bit WAV file can hold (4 GB, at most "
            "4 h 30 min 31 s). Export fewer passes or a shorter song, or choose FLAC.");
}

}  // namespace
}  // namespace varkoon
