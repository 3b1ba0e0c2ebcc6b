#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "audio/Envelope.hpp"
#include "audio/RenderPattern.hpp"

namespace varkoon {

// One shift of the 15-bit noise register; short mode feeds back into bit 6
// as well, making a 127-step loop.
constexpr uint16_t shiftedLfsr(uint16_t lfsr, bool shortMode) {
  const unsigned bit = (lfsr ^ (lfsr >> 1)) & 1u;
  unsigned next = (static_cast<unsigned>(lfsr) >> 1) | (bit << 14);
  if (shortMode) next = (next & ~(1u << 6)) | (bit << 6);
  return static_cast<uint16_t>(next & 0x7FFFu);
}

// The sound generator of one channel: an envelope plus the pulse, wave-table
// or noise oscillator. Plain value, owned by the thread that renders; nothing
// here allocates. The sample step is inline because the core runs it for
// every voice on every frame.
struct Voice {
  Envelope envelope;
  int64_t endTick = 0;
  float gain = 1;
  float phase = 0;      // cycles, 0 <= phase < 1
  float increment = 0;  // frequency / sample rate
  uint16_t lfsr = 0x7FFF;
  float lfsrPhase = 0;  // register shifts due
  float lfsrRate = 0;   // shifts per second
  float lfsrTargetRate = 0;
  float lfsrRateStep = 0;  // 0 when not gliding
  bool shortMode = false;
  float lastNoiseSample = -1;

  bool idle() const { return envelope.idle(); }

  void noteOn(const RenderEvent& event, ChannelKind kind, float sampleRate);
  void release() { envelope.release(); }

  // The sample step frame by frame, for up to `frames` frames or until the
  // voice falls idle, handing each sample to `sink(frame, sample)`. Gives the
  // figures of calling sample() frame by frame; returns the frames run.
  template <class Sink>
  int run(int frames, ChannelKind kind, float duty, std::span<const float> table, float sampleRate, Sink sink) {
    switch (kind) {
      case ChannelKind::pulse1:
      case ChannelKind::pulse2:
        return runAs<ChannelKind::pulse1>(frames, duty, table, sampleRate, sink);
      case ChannelKind::wave:
        return runAs<ChannelKind::wave>(frames, duty, table, sampleRate, sink);
      case ChannelKind::noise:
        return runAs<ChannelKind::noise>(frames, duty, table, sampleRate, sink);
    }
    return 0;
  }

  // One sample before the channel level; only for a voice that is not idle.
  // The envelope moves first; a silent envelope leaves the oscillator alone.
  float sample(ChannelKind kind, float duty, std::span<const float> table, float sampleRate) {
    envelope.advance();
    switch (kind) {
      case ChannelKind::pulse1:
      case ChannelKind::pulse2:
        return oscillate<ChannelKind::pulse1>(duty, table, sampleRate);
      case ChannelKind::wave:
        return oscillate<ChannelKind::wave>(duty, table, sampleRate);
      case ChannelKind::noise:
        return oscillate<ChannelKind::noise>(duty, table, sampleRate);
    }
    return 0.0f;
  }

 private:
  // Works on a local copy that nothing else can point at, so the voice's
  // state stays in registers while the output is written; each envelope
  // stage runs as a stretch of its own.
  template <ChannelKind kind, class Sink>
  int runAs(int frames, float duty, std::span<const float> table, float sampleRate, Sink& sink) {
    using Stage = Envelope::Stage;
    Voice v = *this;
    int f = 0;
    while (f < frames) {
      switch (v.envelope.stage) {
        case Stage::idle:
          *this = v;
          return f;
        case Stage::attack:
          f = v.runStage<kind, Stage::attack>(f, frames, duty, table, sampleRate, sink);
          break;
        case Stage::decay:
          f = v.runStage<kind, Stage::decay>(f, frames, duty, table, sampleRate, sink);
          break;
        case Stage::sustain:
          f = v.runStage<kind, Stage::sustain>(f, frames, duty, table, sampleRate, sink);
          break;
        case Stage::release:
          f = v.runStage<kind, Stage::release>(f, frames, duty, table, sampleRate, sink);
          break;
      }
    }
    *this = v;
    return f;
  }

  template <ChannelKind kind, Envelope::Stage stage, class Sink>
  int runStage(int f, int frames, float duty, std::span<const float> table, float sampleRate, Sink& sink) {
    while (f < frames) {
      const bool ended = envelope.advanceIn<stage>();
      sink(f++, oscillate<kind>(duty, table, sampleRate));
      if (ended) break;
    }
    return f;
  }

  // A silent envelope leaves the oscillator where it is.
  template <ChannelKind kind>
  float oscillate(float duty, std::span<const float> table, float sampleRate) {
    if (envelope.level <= 0) return 0.0f;
    if constexpr (kind == ChannelKind::wave)
      return wave(table.data());
    else if constexpr (kind == ChannelKind::noise)
      return noise(sampleRate);
    else
      return pulse(duty);
  }

  // The phase is advanced before it is compared or looked up. Below one cycle
  // per sample floor(phase) is 1, so the call is skipped.
  void advancePhase() {
    phase += increment;
    if (phase >= 1) phase -= phase < 2 ? 1.0f : std::floor(phase);
  }

  float pulse(float duty) {
    advancePhase();
    return gain * (phase < duty ? envelope.level : -envelope.level);
  }

  float wave(const float* table) {
    advancePhase();
    const int index = std::min(static_cast<int>(phase * 32.0f), waveTableSize - 1);
    return envelope.level * table[index] * gain;
  }

  void glide() {
    if (lfsrRateStep == 0) return;
    lfsrRate += lfsrRateStep;
    if ((lfsrRateStep < 0 && lfsrRate <= lfsrTargetRate) || (lfsrRateStep > 0 && lfsrRate >= lfsrTargetRate)) {
      lfsrRate = lfsrTargetRate;
      lfsrRateStep = 0;
    }
  }

  float noise(float sampleRate) {
    glide();
    lfsrPhase += lfsrRate / sampleRate;
    if (lfsrPhase >= 2) [[unlikely]] {
      // Far above the sample rate several shifts fall into one sample.
      do {
        lfsr = shiftedLfsr(lfsr, shortMode);
        lfsrPhase -= 1;
      } while (lfsrPhase >= 1);
      lastNoiseSample = (lfsr & 1u) == 0 ? 1.0f : -1.0f;
    } else {
      // At most one shift, chosen without a branch: whether it is due follows
      // no pattern a predictor could learn.
      const bool due = lfsrPhase >= 1;
      const float shifted = lfsrPhase - 1;
      const uint16_t next = shiftedLfsr(lfsr, shortMode);
      lfsr = due ? next : lfsr;
      lfsrPhase = due ? shifted : lfsrPhase;
      lastNoiseSample = due ? ((next & 1u) == 0 ? 1.0f : -1.0f) : lastNoiseSample;
    }
    return envelope.level * lastNoiseSample * gain;
  }
};

}  // namespace varkoon
