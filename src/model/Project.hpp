#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Channel.hpp"
#include "GridDivision.hpp"

namespace varkoon {

// The whole song: one looping pattern of four fixed channels. A plain value;
// a copy is a complete, independent snapshot.
struct Project {
  static constexpr std::array<int64_t, 5> barOptions{1, 2, 4, 8, 16};
  static constexpr int64_t tempoMin = 40;
  static constexpr int64_t tempoMax = 300;
  static constexpr int64_t ticksPerBar = 16;
  // Notes in the whole song. Written out, a note takes at most about 300
  // bytes, so a full song stays well inside what the reader reads.
  static constexpr size_t noteLimit = 32768;

  int64_t version = 1;
  int64_t tempo = 120;
  int64_t bars = 4;
  GridDivision grid = GridDivision::sixteenth;
  bool loop = true;
  std::vector<Channel> channels = defaultChannels();

  int64_t totalTicks() const { return bars * ticksPerBar; }

  // Cuts, raises or drops notes so that every note fits the pattern and its
  // channel's pitch range. Identity and velocity are left alone.
  void clampNotes();

  bool hasNotes() const;
  size_t noteCount() const;

  static bool isBarOption(int64_t bars);
  static std::vector<Channel> defaultChannels();

  friend bool operator==(const Project&, const Project&) = default;
};

}  // namespace varkoon
