#pragma once
#include <string>

#include "model/Project.hpp"

namespace varkoon::bench {

// Every pulse and wave channel holding its 14 further instruments and the
// noise channel 15 drums, each a sound of its own, and every note taking the
// next one in turn: a song whose sound changes on every note.
inline void chooseEveryInstrument(Project& project) {
  for (Channel& channel : project.channels) {
    const bool melodic = channel_kind::isMelodic(channel.kind);
    for (size_t i = 0; i < Instrument::maxFurther && melodic; ++i) {
      const double t = static_cast<double>(i + 1) / static_cast<double>(Instrument::maxFurther);
      channel.instruments.push_back({.name = std::string("I").append(std::to_string(i + 1)),
                                     .duty = duty::allCases[i % duty::allCases.size()],
                                     .wave = wave_preset::allCases[i % wave_preset::allCases.size()],
                                     .envelope = {0.002 * (1 + t), 0.1 + t, 0.5 * t, 0.01 + 0.05 * t}});
    }
    for (size_t i = 0; i < DrumSound::maxRows && !melodic; ++i)
      channel.drums.push_back({.name = std::string("D").append(std::to_string(i + 1)), .shortWidth = i % 3 == 0,
                               .clock = 2000.0 * static_cast<double>(i + 1), .clockEnd = 2000.0 * static_cast<double>(i + 1),
                               .glide = 0.02, .level = 0.8, .decay = 0.05 + 0.02 * static_cast<double>(i)});
    for (size_t p = 0; p < channel.patterns.size(); ++p) {
      int64_t next = 0;
      for (Note& n : channel.notesToEdit(p)) {
        if (melodic) n.instrument = next++ % static_cast<int64_t>(Instrument::maxFurther + 1);
        else n.pitch = next++ % static_cast<int64_t>(DrumSound::maxRows);
      }
    }
  }
}

}  // namespace varkoon::bench
