#pragma once
#include "model/Project.hpp"

namespace varkoon::bench {

// The dense 16-bar song the speed targets are stated for: a one-tick note on
// every tick of every channel, 1024 notes in all.
inline Project denseSong() {
  Project song;
  song.bars = 16;
  for (Channel& channel : song.channels) {
    const bool drums = !channel_kind::isMelodic(channel.kind);
    for (int64_t tick = 0; tick < song.totalTicks(); ++tick)
      channel.notesToEdit(0).push_back(Note{.pitch = drums ? tick % 4 : 48 + tick % 24, .start = tick, .length = 1});
  }
  return song;
}

}  // namespace varkoon::bench
