#pragma once
#include "model/Project.hpp"

namespace varkoon::bench {

// The most notes a song may hold, reused in every slot it may have: one
// 4-bar pattern per channel with a 128-note chord on every tick (the melodic
// chords repeat their keys across the range), placed in `slots` slots. What
// is written out grows with the slots while the document stays the same size.
inline Project sharedChordSong(size_t slots = Project::maxSlots) {
  constexpr int64_t chordNotes = 128;
  Project song;
  song.bars = 4;
  for (Channel& channel : song.channels) {
    const bool drums = !channel_kind::isMelodic(channel.kind);
    auto& notes = channel.notesToEdit(0);
    for (int64_t tick = 0; tick < song.totalTicks(); ++tick)
      for (int64_t k = 0; k < chordNotes; ++k)
        notes.push_back(Note{.pitch = drums ? k % 4 : 36 + (k * 7 + tick) % 61, .start = tick, .length = 1 + k % 4});
  }
  song.order.resize(slots);
  return song;
}

}  // namespace varkoon::bench
