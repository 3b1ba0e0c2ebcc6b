/*
 * Sets up a voice for a new note, either as a tone or as a noise drum, and then puts its envelope
 * into attack. Rates given in seconds become steps per frame here, so the sample loop only has to
 * add them.
 */
#include "audio/Voice.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace varkoon {
namespace {

void startTone(Voice& v, const RenderEvent& e, const ToneEnvelope& shape, float sampleRate) {
  v.modulation.start(e, sampleRate);
  v.increment = incrementFor(static_cast<float>(e.pitch), sampleRate);
  v.gain = e.velocity;
  v.phase = 0;
  v.envelope.attackStep = envelopeStep(shape.attack, sampleRate);
  v.envelope.decayStep = envelopeStep(shape.decay, sampleRate);
  v.envelope.releaseStep = envelopeStep(shape.release, sampleRate);
  v.envelope.sustainLevel = shape.sustain;
  v.envelope.percussive = false;
  v.framesBeforeCut = -1;
}

void startDrum(Voice& v, const RenderEvent& e, const DrumTone& drum, float sampleRate) {
  v.modulation.on = false;
  v.lfsr = 0x7FFF;
  v.lfsrPhase = 0;
  v.lfsrRate = drum.startRate;
  v.lfsrTargetRate = drum.targetRate;
  // Per-frame change of the clock: from 6000 to 1590 over 0.01 s at 44100 Hz is -4410 / 441 = -10.
  // The floor of one frame keeps a zero glide time from dividing by zero, and equal rates give 0,
  // which means no glide.
  v.lfsrRateStep = (drum.targetRate - drum.startRate) / std::max(drum.glideTime * sampleRate, 1.0f);
  v.shortMode = drum.shortMode;
  v.gain = e.velocity * drum.gain;
  v.envelope.attackStep = envelopeStep(0.001f, sampleRate);
  v.envelope.decayStep = envelopeStep(drum.decayTime, sampleRate);
  v.envelope.percussive = true;
  // A cut of 0 frames would end the drum before its first sample, so a very short length still
  // gets one.
  v.framesBeforeCut = drum.length > 0 ? std::max<int64_t>(std::llround(drum.length * sampleRate), 1) : -1;
}

}  // namespace

void Voice::noteOn(const RenderEvent& event, const VoiceSound& sound, float sampleRate) {
  endTick = event.end;
  if (sound.kind == ChannelKind::noise)
    startDrum(*this, event, sound.drum(event.pitch), sampleRate);
  else
    startTone(*this, event, sound.envelope, sampleRate);
  // The level is kept: a retrigger attacks from where the voice is.
  envelope.stage = Envelope::Stage::attack;
}

}  // namespace varkoon
