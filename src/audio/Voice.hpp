#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "audio/Envelope.hpp"
#include "audio/PitchModulation.hpp"
#include "audio/RenderEvent.hpp"
#include "audio/VoiceSound.hpp"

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
  PitchModulation modulation;
  int64_t framesBeforeCut = -1;  // a drum's length; -1 when it plays out

  bool idle() const { return envelope.idle(); }

  // The tones take the sound's envelope, the drums the row the pitch names.
  void noteOn(const RenderEvent& event, const VoiceSound& sound, float sampleRate);
  void release() { envelope.release(); }

  // As run(), with the note's pitch modulation: the tone is retuned at each
  // control step and runs steadily in between. A tone without effects runs
  // straight through; a drum with a length stops when it has run out.
  template <class Sink>
  int runModulated(int frames, ChannelKind kind, float duty, std::span<const float> table, float sampleRate,
                   Sink& sink) {
    if (framesBeforeCut >= 0) return runBeforeCut(frames, kind, duty, table, sampleRate, sink);
    if (!modulation.on) return run(frames, kind, duty, table, sampleRate, sink);
    int f = 0;
    while (f < frames && !idle()) {
      if (modulation.framesLeft <= 0) {
        modulation.framesLeft += modulation.framesPerStep;
        ++modulation.step;
        increment = incrementFor(modulation.current(), sampleRate);
      }
      const int chunk = modulation.framesBeforeStep(frames - f);
      const int ran = run(chunk, kind, duty, table, sampleRate, Offset<Sink>{&sink, f});
      modulation.framesLeft -= ran;
      f += ran;
      if (ran < chunk) break;
    }
    return f;
  }

  // The sample step frame by frame, for up to `frames` frames or until the
  // voice falls idle, handing each sample to `sink(frame, sample)`. Gives the
  // figures of calling sample() frame by frame; returns the frames run.
  template <class Sink>
  int run(int frames, ChannelKind kind, float duty, std::span<const float> table, float sampleRate, Sink&& sink) {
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
  template <class Sink>
  int runBeforeCut(int frames, ChannelKind kind, float duty, std::span<const float> table, float sampleRate,
                   Sink& sink) {
    const int ran = run(static_cast<int>(std::min<int64_t>(frames, framesBeforeCut)), kind, duty, table, sampleRate, sink);
    framesBeforeCut -= ran;
    if (framesBeforeCut == 0 && !idle()) envelope.cut();
    return ran;
  }

  // Works on local copies of the voice and the sink that nothing else can
  // point at, so their state stays in registers while the output is written;
  // each envelope stage runs as a stretch of its own.
  template <ChannelKind kind, class Sink>
  int runAs(int frames, float duty, std::span<const float> table, float sampleRate, Sink& outer) {
    using Stage = Envelope::Stage;
    Voice v = *this;
    Sink sink = outer;
    int f = 0;
    while (f < frames && !v.idle()) {
      switch (v.envelope.stage) {
        case Stage::idle:
          break;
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
    outer = sink;
    return f;
  }

  template <ChannelKind kind, Envelope::Stage stage, class Sink>
  int runStage(int f, int frames, float duty, std::span<const float> table, float sampleRate, Sink& sink) {
    if constexpr (kind == ChannelKind::wave) {
      return runEnvelope<stage>(f, frames, sink, [&] { return wave(table.data()); });
    } else if constexpr (kind == ChannelKind::pulse1) {
      return runEnvelope<stage>(f, frames, sink, [&] { return pulse(duty); });
    } else {
      // A gliding clock runs sample by sample until its glide ends; then the
      // stretch stops and the steady clock takes over.
      if (lfsrRateStep != 0)
        return runEnvelope<stage>(f, frames, sink, [&] { return noise(sampleRate); }, [&] { return lfsrRateStep == 0; });
      // A steady clock is due the same quotient on every sample, so it is
      // divided out once.
      const float shiftsPerSample = lfsrRate / sampleRate;
      if (!(shiftsPerSample < 1)) return runEnvelope<stage>(f, frames, sink, [&] { return noiseAt(shiftsPerSample); });
      return runEnvelope<stage>(f, frames, sink, [&] { return slowNoise(shiftsPerSample); });
    }
  }

  // A sink that takes the frames of one stretch at their place in the block.
  template <class Sink>
  struct Offset {
    Sink* sink;
    int base;
    void operator()(int f, float s) const { (*sink)(base + f, s); }
  };

  struct Never {
    bool operator()() const { return false; }
  };

  // Runs the envelope through `stage`, sample by sample with `oscillate`, up
  // to `frames`, the end of the stage, or until `stops()`. Until the stage's
  // last sample the level stays above 0 (it moves between 0 and 1, and a
  // sustain holds 1 or a sustain level above 0), so only that sample may have
  // to leave the oscillator alone.
  template <Envelope::Stage stage, class Sink, class Oscillate, class Stops = Never>
  int runEnvelope(int f, int frames, Sink& sink, Oscillate oscillate, Stops stops = {}) {
    while (f < frames) {
      if (envelope.advanceIn<stage>()) [[unlikely]] {
        sink(f++, envelope.level <= 0 ? 0.0f : oscillate());
        break;
      }
      sink(f++, oscillate());
      if (stops()) break;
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

  // The phase is advanced before it is compared or looked up. Below 2 the
  // floor is 1, as it always is below one cycle per sample; the conversions
  // of the floor are left for the rare case.
  void advancePhase() {
    phase += increment;
    if (phase < 1) [[likely]]
      return;
    if (phase < 2)
      phase -= 1;
    else
      phase -= std::floor(phase);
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
    return noiseAt(lfsrRate / sampleRate);
  }

  float noiseAt(float shiftsPerSample) {
    lfsrPhase += shiftsPerSample;
    if (lfsrPhase >= 1) {
      do {
        lfsr = shiftedLfsr(lfsr, shortMode);
        lfsrPhase -= 1;
      } while (lfsrPhase >= 1);
      lastNoiseSample = (lfsr & 1u) == 0 ? 1.0f : -1.0f;
    }
    return envelope.level * lastNoiseSample * gain;
  }

  // Below one shift per sample at most one shift is due. At a steady clock
  // the shifts fall in a regular pattern, which the branch predictor learns.
  float slowNoise(float shiftsPerSample) {
    lfsrPhase += shiftsPerSample;
    if (lfsrPhase >= 1) {
      lfsr = shiftedLfsr(lfsr, shortMode);
      lfsrPhase -= 1;
      lastNoiseSample = (lfsr & 1u) == 0 ? 1.0f : -1.0f;
    }
    return envelope.level * lastNoiseSample * gain;
  }
};

}  // namespace varkoon
