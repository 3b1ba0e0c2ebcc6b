/*
 * Decides which document version a song needs and moves one channel's envelope and drawn wave
 * between document and model. On reading, the parts gathered in ChannelKeys go through apply,
 * which reports an error before it touches the channel. On writing, the Channel overloads decide
 * whether a key is needed and pass the value to the other overloads, which emit it through the
 * caller's DocumentWriter.
 */
#include "document/ExpressionDocument.hpp"

#include <algorithm>

#include "document/InstrumentsDocument.hpp"

namespace varkoon {

bool usesExpression(const Project& project) {
  return std::any_of(project.channels.begin(), project.channels.end(), [](const Channel& c) {
    return c.waveTable || c.envelope != EnvelopeShape::defaultFor(c.kind) ||
           std::any_of(c.patterns.begin(), c.patterns.end(), [](const PatternPtr& p) {
             return std::any_of(p->notes.begin(), p->notes.end(), [](const Note& n) { return n.hasEffects(); });
           });
  });
}

int64_t documentVersion(const Project& project) {
  const bool firstHoldsIt = project.isSinglePattern() && !usesExpression(project) && !usesInstruments(project);
  return firstHoldsIt ? 1 : Project::newestVersion;
}

namespace expression_document {

bool isEnvelopePart(std::string_view key) {
  return key == "attack" || key == "decay" || key == "sustain" || key == "release";
}

std::optional<std::string> apply(const ChannelKeys& keys, Channel& channel) {
  const bool melodic = channel_kind::isMelodic(channel.kind);
  // The length is checked for a channel of any kind and before the first assignment, so an error
  // leaves the channel as it was.
  if (keys.waveTable && keys.waveTable->size() != waveSteps)
    return "waveTable: expected " + std::to_string(waveSteps) + " integers, found " +
           std::to_string(keys.waveTable->size());
  // Parts the document leaves out keep the default for this kind, and names other than these four
  // are passed over.
  EnvelopeShape shape = EnvelopeShape::defaultFor(channel.kind);
  for (const auto& [name, value] : keys.envelope) {
    if (name == "attack") shape.attack = value;
    if (name == "decay") shape.decay = value;
    if (name == "sustain") shape.sustain = value;
    if (name == "release") shape.release = value;
  }
  // A channel that is not melodic takes its default envelope even when the document gives one.
  channel.envelope = melodic ? shape.clamped() : EnvelopeShape::defaultFor(channel.kind);
  channel.waveTable.reset();
  // On other kinds a table of the right length is dropped without an error.
  if (keys.waveTable && channel.kind == ChannelKind::wave) {
    WaveLevels levels{};
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = std::clamp<int64_t>((*keys.waveTable)[i], 0, waveLevelMax);
    channel.waveTable = levels;
  }
  return std::nullopt;
}

void writeEnvelope(DocumentWriter& w, const Channel& channel) {
  if (channel.envelope != EnvelopeShape::defaultFor(channel.kind)) writeEnvelope(w, channel.envelope);
}

void writeWaveTable(DocumentWriter& w, const Channel& channel) {
  if (channel.waveTable) writeWaveTable(w, *channel.waveTable);
}

void writeEnvelope(DocumentWriter& w, const EnvelopeShape& envelope) {
  w.key("envelope"), w.open('{');
  // Release precedes sustain because the keys go out in alphabetical order.
  w.key("attack"), w.real(envelope.attack);
  w.key("decay"), w.real(envelope.decay);
  w.key("release"), w.real(envelope.release);
  w.key("sustain"), w.real(envelope.sustain);
  w.close('}');
}

void writeWaveTable(DocumentWriter& w, const WaveLevels& levels) {
  w.key("waveTable"), w.open('[');
  for (const int64_t level : levels) w.item(), w.number(level);
  w.close(']');
}

}  // namespace expression_document
}  // namespace varkoon
