#pragma once
#include <array>
#include <cstdint>

namespace varkoon {

// One note as a voice plays it, from the song or pressed in.
struct RenderEvent {
  int64_t start = 0;
  int64_t end = 0;  // exclusive; in a song, never beyond its totalTicks
  int64_t pitch = 0;
  float velocity = 0;  // 0 to 1
  // Pitch effects, none on the noise channel.
  float slide = 0;         // semitones moved by the note's end
  float slideSeconds = 0;  // the note's length
  float vibrato = 0;       // depth in semitones
  std::array<float, 2> arp{0, 0};  // semitones above the pitch
  int64_t instrument = 0;  // of the pulse and wave channels; see Channel::instrument

  bool modulated() const { return slide != 0 || vibrato != 0 || arp[0] != 0 || arp[1] != 0; }

  friend bool operator==(const RenderEvent&, const RenderEvent&) = default;
};

}  // namespace varkoon
