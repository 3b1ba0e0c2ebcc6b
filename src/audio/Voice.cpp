#include "audio/Voice.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/DrumFigures.hpp"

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
}

void startDrum(Voice& v, const RenderEvent& e, float sampleRate) {
  const DrumFigures& drum = drumSoundFor(e.pitch);
  v.modulation.on = false;
  v.lfsr = 0x7FFF;
  v.lfsrPhase = 0;
  v.lfsrRate = drum.startRate;
  v.lfsrTargetRate = drum.targetRate;
  v.lfsrRateStep = (drum.targetRate - drum.startRate) / std::max(drum.glideTime * sampleRate, 1.0f);
  v.shortMode = drum.shortMode;
  v.gain = e.velocity * drum.gain;
  v.envelope.attackStep = envelopeStep(0.001f, sampleRate);
  v.envelope.decayStep = envelopeStep(drum.decayTime, sampleRate);
  v.envelope.percussive = true;
}

}  // namespace

void Voice::noteOn(const RenderEvent& event, ChannelKind kind, const ToneEnvelope& shape, float sampleRate) {
  endTick = event.end;
  if (kind == ChannelKind::noise)
    startDrum(*this, event, sampleRate);
  else
    startTone(*this, event, shape, sampleRate);
  // The level is kept: a retrigger attacks from where the voice is.
  envelope.stage = Envelope::Stage::attack;
}

}  // namespace varkoon
