#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/CompiledSong.hpp"
#include "model/Project.hpp"

namespace varkoon::testkit {

inline Note note(int64_t pitch, int64_t start, int64_t length, int64_t velocity = 15) {
  Note n;
  n.pitch = pitch;
  n.start = start;
  n.length = length;
  n.velocity = velocity;
  return n;
}

// A song with no notes.
inline Project emptySong(int64_t bars = 4, bool loop = true, int64_t tempo = 120) {
  Project p;
  p.bars = bars;
  p.loop = loop;
  p.tempo = tempo;
  return p;
}

// Every channel busy on every tick: a tone per tick on the melodic channels
// and a hat per tick on the noise channel.
inline Project denseSong(int64_t bars = 4, int64_t tempo = 120, bool loop = true) {
  Project p = emptySong(bars, loop, tempo);
  for (int64_t t = 0; t < p.totalTicks(); ++t) {
    p.channels[0].notesToEdit(0).push_back(note(60 + t % 12, t, 1));
    p.channels[1].notesToEdit(0).push_back(note(72 - t % 7, t, 1, 12));
    p.channels[2].notesToEdit(0).push_back(note(48 + t % 5, t, 1, 10));
    p.channels[3].notesToEdit(0).push_back(note(2, t, 1));
  }
  return p;
}

// Every tone of the first pattern slides up by `slideBy` semitones, with the
// deepest vibrato and an arpeggio; the noise channel is left as it is.
inline void addToneEffects(Project& p, int64_t slideBy) {
  for (auto& channel : p.channels) {
    if (channel.kind == ChannelKind::noise) continue;
    for (auto& n : channel.notesToEdit(0)) {
      n.slide = n.pitch + slideBy;
      n.vibrato = 3;
      n.arp = {4, 7};
    }
  }
}

// The dense song with every effect on every tone: each note slides, has the
// deepest vibrato and an arpeggio; the channels have envelopes of their own
// and the wave channel a drawn wave.
inline Project expressiveSong(int64_t bars = 4, int64_t tempo = 120) {
  Project p = denseSong(bars, tempo);
  addToneEffects(p, 5);
  for (auto& channel : p.channels)
    if (channel.kind != ChannelKind::noise) channel.envelope = {0.002, 0.1, 0.5, 0.08};
  WaveLevels drawn{};
  for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = static_cast<int64_t>((i * 7) % 16);
  p.channels[2].waveTable = drawn;
  return p;
}

inline std::shared_ptr<const CompiledSong> compiled(const Project& p) {
  return std::make_shared<const CompiledSong>(p);
}

}  // namespace varkoon::testkit
