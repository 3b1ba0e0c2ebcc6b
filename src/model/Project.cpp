#include "Project.hpp"

#include <algorithm>

#include "ExpressionDocument.hpp"
#include "NoiseVoiceKind.hpp"
#include "PitchRange.hpp"

namespace varkoon {
namespace {

bool pitchSuits(ChannelKind kind, int64_t pitch) {
  if (channel_kind::isMelodic(kind))
    return pitch >= pitch_range::lowest && pitch <= pitch_range::highest;
  return noise_voice_kind::fromRaw(pitch).has_value();
}

}  // namespace

Channel Channel::defaultFor(ChannelKind kind) {
  Channel channel;
  channel.kind = kind;
  channel.volume = kind == ChannelKind::noise ? 13 : 11;
  channel.duty = kind == ChannelKind::pulse2 ? Duty::d25 : Duty::d50;
  channel.envelope = EnvelopeShape::defaultFor(kind);
  return channel;
}

std::vector<Channel> Project::defaultChannels() {
  std::vector<Channel> channels;
  for (const auto kind : channel_kind::allCases) channels.push_back(Channel::defaultFor(kind));
  return channels;
}

bool Project::isBarOption(int64_t value) {
  return std::find(barOptions.begin(), barOptions.end(), value) != barOptions.end();
}

bool Project::hasNotes() const {
  return std::any_of(channels.begin(), channels.end(),
                     [](const Channel& c) { return !c.notes.empty(); });
}

void Project::clampNotes() {
  const int64_t total = totalTicks();
  for (auto& channel : channels) {
    std::vector<Note> kept;
    kept.reserve(channel.notes.size());
    for (Note note : channel.notes) {
      note.start = std::max<int64_t>(note.start, 0);
      if (note.start >= total) continue;
      note.length = std::max<int64_t>(std::min(note.length, total - note.start), 1);
      if (!pitchSuits(channel.kind, note.pitch)) continue;
      clampEffects(note, channel.kind);
      kept.push_back(note);
    }
    channel.notes = std::move(kept);
  }
}

}  // namespace varkoon
