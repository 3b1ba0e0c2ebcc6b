#pragma once
#include "model/EnvelopeShape.hpp"

namespace varkoon {

// A pulse or wave channel's envelope as the voice takes it: times in
// seconds, the sustain level from 0 to 1.
struct ToneEnvelope {
  float attack = 0.004f;
  float decay = 0.25f;
  float sustain = 0.72f;
  float release = 0.03f;

  static ToneEnvelope of(const EnvelopeShape& shape) {
    return {static_cast<float>(shape.attack), static_cast<float>(shape.decay), static_cast<float>(shape.sustain),
            static_cast<float>(shape.release)};
  }
  static ToneEnvelope defaultFor(ChannelKind kind) { return of(EnvelopeShape::defaultFor(kind)); }

  friend bool operator==(const ToneEnvelope&, const ToneEnvelope&) = default;
};

// The amplitude envelope of one voice. Plain value, owned by the thread that
// renders.
struct Envelope {
  enum class Stage { idle, attack, decay, sustain, release };

  Stage stage = Stage::idle;
  float level = 0;
  float attackStep = 1;
  float decayStep = 0;
  float releaseStep = 1;
  float sustainLevel = 1;
  bool percussive = false;  // decays to 0 by itself and ignores the release

  bool idle() const { return stage == Stage::idle; }

  // The release step: a percussive envelope plays on regardless.
  void release() {
    if (!idle() && !percussive) stage = Stage::release;
  }

  // Stops at once, as rewind and silence do.
  void cut() {
    stage = Stage::idle;
    level = 0;
  }

  // One sample's worth of movement; inline because it runs for every voice
  // on every frame.
  void advance() {
    switch (stage) {
      case Stage::idle:
        return;
      case Stage::attack:
        advanceIn<Stage::attack>();
        return;
      case Stage::decay:
        advanceIn<Stage::decay>();
        return;
      case Stage::sustain:
        advanceIn<Stage::sustain>();
        return;
      case Stage::release:
        advanceIn<Stage::release>();
        return;
    }
  }

  // The movement of one sample while in `current`; true when the stage ends.
  // Lets a voice run a stretch of one stage without the dispatch.
  template <Stage current>
  bool advanceIn() {
    if constexpr (current == Stage::attack) {
      level += attackStep;
      if (level < 1) [[likely]]
        return false;
      level = 1;
      stage = percussive || sustainLevel < 1 ? Stage::decay : Stage::sustain;
      return true;
    } else if constexpr (current == Stage::decay) {
      const float target = percussive ? 0.0f : sustainLevel;
      level -= decayStep;
      if (level > target) [[likely]]
        return false;
      level = target;
      stage = percussive ? Stage::idle : Stage::sustain;
      return true;
    } else if constexpr (current == Stage::release) {
      level -= releaseStep;
      if (level > 0) [[likely]]
        return false;
      level = 0;
      stage = Stage::idle;
      return true;
    } else {
      return false;
    }
  }
};

// The per-sample amount that crosses the whole range 0 to 1 in `seconds`.
float envelopeStep(float seconds, float sampleRate);

}  // namespace varkoon
