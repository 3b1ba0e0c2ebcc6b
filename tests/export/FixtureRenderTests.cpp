/*
 * Renders whole songs through SongRenderer and checks that no bit of any sample has changed. Each
 * case builds or loads a project, exported() collects its samples in one vector, fingerprint()
 * folds them into 64 bits, and the test compares that with a stored number. A mismatch says only
 * that something differs, not where, so the cases carry names and cover several songs and export
 * modes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Songs.hpp"
#include "export/SongRenderer.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon {
namespace {

using testkit::denseSong;
using testkit::note;

// FNV-1a over the exact bits of every sample.
uint64_t fingerprint(const std::vector<float>& samples) {
  uint64_t h = 1469598103934665603ull;
  for (const float s : samples) {
    uint32_t bits = 0;
    // Hashing the bit pattern rather than the value tells apart floats that compare equal, such as
    // 0 and -0.
    std::memcpy(&bits, &s, sizeof bits);
    // Shifting takes the low byte first whatever the machine's byte order.
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull;
  }
  return h;
}

std::vector<float> exported(const Project& project, ExportMode mode) {
  ExportSettings settings;
  settings.mode = mode;
  SongRenderer renderer(renderPlan(project, settings));
  std::vector<float> out(renderer.frames());
  // next() returns how much it wrote and the following span starts there, so a short block leaves
  // no gap; the last request is cut to what remains.
  for (size_t done = 0; done < out.size();)
    done += renderer.next(std::span<float>(out).subspan(done, std::min<size_t>(4096, out.size() - done)));
  return out;
}

Project fixture(const char* relative) {
  std::ifstream in(std::string(VARKOON_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return project_store::decode(bytes.str()).value();
}

// Every timbre the chip has: all duties, waves and drums, with ties and rests.
Project timbres() {
  Project p = testkit::emptySong(2, false, 150);
  for (int64_t i = 0; i < 8; ++i) {
    // Three steps out of four leave a rest, while channel 2 below holds all four, so its notes
    // touch; the volumes here fall from 15 to 8.
    p.channels[0].notesToEdit(0).push_back(note(48 + 5 * i, 4 * i, 3, 15 - i));
    p.channels[1].notesToEdit(0).push_back(note(84 - 3 * i, 4 * i + 1, 2));
    p.channels[2].notesToEdit(0).push_back(note(40 + 7 * i, 4 * i, 4, 9));
    p.channels[3].notesToEdit(0).push_back(note(i % 4, 4 * i + 2, 1));
  }
  p.channels[0].duty = Duty::d125;
  p.channels[1].duty = Duty::d75;
  p.channels[2].wave = WavePreset::hollow;
  return p;
}

// The songs made before per-note effects and envelopes existed sound exactly
// as they did: these fingerprints were taken from the renders of that time.
TEST(FixtureRender, OldSongsRenderBitIdentically) {
  Project soft = timbres();
  soft.channels[2].wave = WavePreset::soft;
  soft.channels[0].duty = Duty::d25;
  const struct {
    const char* name;
    Project song;
    ExportMode mode;
    uint64_t expected;
  } cases[] = {
      {"demo", fixture("packaging/screenshot/demo.varkoon"), ExportMode::onePass, 10271705451291329052ull},
      {"demo seamless", fixture("packaging/screenshot/demo.varkoon"), ExportMode::seamless, 13430650773947127967ull},
      {"corpus song", fixture("fuzz/corpus/song.varkoon"), ExportMode::onePass, 9518389482364068324ull},
      {"dense", denseSong(), ExportMode::onePass, 8353392639907254905ull},
      {"timbres", timbres(), ExportMode::onePass, 15710624654580401823ull},
      {"soft timbres", soft, ExportMode::loopsAndFade, 16009438856025678306ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fingerprint(exported(c.song, c.mode)), c.expected);
  }
}

}  // namespace
}  // namespace varkoon
