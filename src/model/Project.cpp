/*
 * Edits and queries a song whose patterns are shared through pointers to const. An edit puts a
 * changed copy in a pattern's place, so a project copied earlier keeps its own notes. A slot's
 * cell names a pattern by its index in the channel's list, and that index must exist there.
 * Questions about what the song plays go through cellPattern, which gives null for an empty cell,
 * while noteCount and clampNotes walk the pattern lists and so reach patterns that no slot names.
 */
#include "model/Project.hpp"

#include <algorithm>
#include <memory>

#include "model/NoteRules.hpp"

namespace varkoon {
namespace {

// A document read, or a pattern made shorter, keeps only the notes that fit.
std::vector<Note> clamped(const std::vector<Note>& notes, const NoteBounds& bounds) {
  std::vector<Note> kept;
  kept.reserve(notes.size());
  for (const Note& note : notes)
    if (auto fitted = fitNote(note, bounds, {.late = Misfit::drop, .pitch = Misfit::drop}))
      kept.push_back(*fitted);
  return kept;
}

}  // namespace

std::string Pattern::defaultName(size_t index) {
  std::string name;
  // Letters come out last first, hence the insertion at the front. There is no zero digit, which
  // is why 1 is taken off each time: index 26 starts at n = 27, gives A, leaves n = 1 and gives A
  // again, so "AA".
  for (size_t n = index + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

// The reference points into the new copy, which this channel's list keeps alive; it must not be
// used once that entry is replaced. Other holders of the old pattern see no change.
std::vector<Note>& Channel::notesToEdit(size_t index) {
  auto copy = std::make_shared<Pattern>(*patterns[index]);
  patterns[index] = copy;
  return copy->notes;
}

bool operator==(const Channel& a, const Channel& b) {
  const auto samePatterns = [&] {
    // Equal pointers settle it without comparing notes; separate copies with the same content are
    // equal too.
    return std::equal(a.patterns.begin(), a.patterns.end(), b.patterns.begin(), b.patterns.end(),
                      [](const PatternPtr& x, const PatternPtr& y) { return x == y || *x == *y; });
  };
  return a.kind == b.kind && a.volume == b.volume && a.muted == b.muted && a.duty == b.duty &&
         a.wave == b.wave && a.waveTable == b.waveTable && a.envelope == b.envelope &&
         a.instruments == b.instruments && a.drumSet() == b.drumSet() && samePatterns();
}

Instrument Channel::instrument(int64_t index) const {
  // Index 1 is the first entry of the list, because 0 means the channel's own sound. An index
  // naming none also gets the channel's own.
  if (index > 0 && hasInstrument(index)) return instruments[static_cast<size_t>(index - 1)];
  return {.name = std::string(channel_kind::label(kind)), .duty = duty, .wave = wave, .waveTable = waveTable,
          .envelope = envelope};
}

void Channel::setInstrument(int64_t index, const Instrument& sound) {
  if (index == 0) {
    // The name in `sound` is not kept here, as instrument(0) takes its name from the channel's
    // kind.
    duty = sound.duty, wave = sound.wave, waveTable = sound.waveTable, envelope = sound.envelope;
  } else if (hasInstrument(index)) {
    instruments[static_cast<size_t>(index - 1)] = sound;
  }
}

const DrumSound& Channel::drum(int64_t pitch) const {
  const auto& set = drumSet();
  // A pitch outside the set plays its last drum, so the set must not be empty.
  return pitch >= 0 && pitch < static_cast<int64_t>(set.size()) ? set[static_cast<size_t>(pitch)] : set.back();
}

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
  // NoteBounds::of() finds a channel by its kind's numeric value, so the cases must be listed in
  // that order.
  for (const auto kind : channel_kind::allCases) channels.push_back(Channel::defaultFor(kind));
  return channels;
}

bool Project::isBarOption(int64_t value) {
  return std::find(barOptions.begin(), barOptions.end(), value) != barOptions.end();
}

size_t Project::slotLimit(int64_t bars) {
  // Patterns of 8 bars allow 1024 / 8 = 128 slots, and those of 1 bar stop at 256. Beyond 1024
  // bars the division gives 0, which is raised to 1.
  return std::clamp<size_t>(static_cast<size_t>(maxSongBars / std::max<int64_t>(bars, 1)), 1, maxSlots);
}

const Pattern* Project::cellPattern(size_t slot, size_t channel) const {
  const auto& cell = order[slot].cells[channel];
  if (!cell) return nullptr;
  return channels[channel].patterns[static_cast<size_t>(*cell)].get();
}

std::vector<Note>& Project::notesToEdit(size_t slot, size_t channel) {
  auto& cell = order[slot].cells[channel];
  // addPattern() grows the channel's list and not the order, so the reference to the cell stays
  // valid.
  if (!cell) cell = addPattern(channel);
  return channels[channel].notesToEdit(static_cast<size_t>(*cell));
}

int64_t Project::addPattern(size_t channel) {
  auto& patterns = channels[channel].patterns;
  patterns.push_back(std::make_shared<const Pattern>(Pattern{.name = nextPatternName(channel), .notes = {}}));
  return static_cast<int64_t>(patterns.size()) - 1;
}

std::string Project::nextPatternName(size_t channel) const {
  const auto& patterns = channels[channel].patterns;
  // Starts at the pattern count, so names freed earlier in the alphabet are not looked for: with
  // two patterns it tries "C", then "D" if that is taken.
  for (size_t i = patterns.size();; ++i) {
    std::string name = Pattern::defaultName(i);
    if (std::none_of(patterns.begin(), patterns.end(), [&](const PatternPtr& p) { return p->name == name; }))
      return name;
  }
}

bool Project::isSinglePattern() const {
  return order.size() == 1 && order[0] == Slot{} && loopStart == 0 &&
         std::all_of(channels.begin(), channels.end(),
                     [](const Channel& c) { return c.patterns.size() == 1 && c.pattern(0).name == Pattern{}.name; });
}

bool Project::hasNotes() const {
  for (size_t channel = 0; channel < channels.size(); ++channel)
    if (channelHasNotes(channel)) return true;
  return false;
}

bool Project::channelHasNotes(size_t channel) const {
  for (size_t slot = 0; slot < order.size(); ++slot)
    if (const Pattern* pattern = cellPattern(slot, channel); pattern && !pattern->notes.empty()) return true;
  return false;
}

std::vector<Note> Project::songNotes(size_t channel) const {
  const int64_t length = totalTicks();
  std::vector<Note> out;
  for (size_t slot = 0; slot < order.size(); ++slot) {
    const Pattern* pattern = cellPattern(slot, channel);
    if (!pattern) continue;
    // With 4 bars a pattern is 64 ticks, so a note at 10 in slot 2 lands at 138. The offset is
    // added after the cut, which measures from the pattern's own start.
    const int64_t offset = static_cast<int64_t>(slot) * length;
    for (const Note& note : pattern->notes) {
      auto played = playedInPattern(note, length);
      if (!played) continue;
      played->start += offset;
      out.push_back(*played);
    }
  }
  return out;
}

size_t Project::noteCount() const {
  size_t count = 0;
  for (const Channel& c : channels)
    for (const PatternPtr& pattern : c.patterns) count += pattern->notes.size();
  return count;
}

void Project::clampNotes() {
  for (auto& channel : channels)
    for (auto& pattern : channel.patterns) {
      // The bounds come from the project's present bars, so a new length must be set before this
      // call.
      auto kept = clamped(pattern->notes, NoteBounds::of(*this, channel.kind));
      // An unchanged pattern keeps its pointer and stays shared with earlier copies of the
      // project.
      if (kept == pattern->notes) continue;
      auto copy = std::make_shared<Pattern>(*pattern);
      copy->notes = std::move(kept);
      pattern = std::move(copy);
    }
}

}  // namespace varkoon
