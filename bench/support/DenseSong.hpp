#pragma once
#include "model/Project.hpp"
#include "support/SharedChordSong.hpp"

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

// The dense song's first 4 bars as one pattern placed in every slot a song
// may have.
inline Project denseSongOf256Slots() {
  Project song;
  song.bars = 4;
  const Project dense = denseSong();
  for (size_t c = 0; c < song.channels.size(); ++c)
    for (const Note& note : dense.channels[c].pattern(0).notes)
      if (note.start < song.totalTicks()) song.channels[c].notesToEdit(0).push_back(note);
  song.order.resize(Project::maxSlots);
  return song;
}

// The songs a drag step is timed on: the dense 16-bar one (0), the dense
// 4-bar pattern in 256 slots (1), the 256-slot shared-chord song (2).
inline Project dragSong(int64_t which) {
  switch (which) {
    case 1: return denseSongOf256Slots();
    case 2: return sharedChordSong();
    default: return denseSong();
  }
}

}  // namespace varkoon::bench
