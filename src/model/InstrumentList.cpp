/*
 * Edits a channel's sounds as one list, whether they are further instruments or drum rows. Each
 * structural change first checks its limits, then builds a table from old places to new ones while
 * the list is still as it was, and only then alters the channel. The channel's notes are not
 * touched here: the caller must apply the returned table to them, or they would name other sounds
 * than before.
 */
#include "model/InstrumentList.hpp"

#include <algorithm>
#include <numeric>

namespace varkoon::instrument_list {
namespace {

bool melodic(const Channel& channel) { return channel_kind::isMelodic(channel.kind); }

bool editable(const Channel& channel, int64_t index) {
  return index >= firstEditable(channel) && index < static_cast<int64_t>(count(channel));
}

Renumbering unchanged(const Channel& channel) {
  Renumbering places(count(channel));
  std::iota(places.begin(), places.end(), int64_t{0});
  return places;
}

// The drums as a list of their own, the default set written out.
std::vector<DrumSound>& drumsToEdit(Channel& channel) {
  // An empty list stands for the default set, so it must be written out before an edit; otherwise
  // adding a row would leave one row instead of five.
  if (channel.drums.empty()) channel.drums = DrumSound::defaultSet();
  return channel.drums;
}

// Runs `change` on the list of the channel's kind, counted from its first
// entry, the own sound being entry 0 of the further instruments' list.
template <class Change>
void onList(Channel& channel, Change change) {
  if (melodic(channel))
    change(channel.instruments, int64_t{1});
  else
    change(drumsToEdit(channel), int64_t{0});
}

}  // namespace

size_t count(const Channel& channel) {
  return melodic(channel) ? channel.instruments.size() + 1 : channel.drumSet().size();
}

size_t limit(const Channel& channel) { return melodic(channel) ? Instrument::maxFurther + 1 : DrumSound::maxRows; }

int64_t firstEditable(const Channel& channel) { return melodic(channel) ? 1 : 0; }

std::string name(const Channel& channel, int64_t index) {
  if (melodic(channel)) return channel.instrument(index).name;
  return channel.drum(index).name;
}

int64_t& placeOf(Note& note, ChannelKind kind) { return channel_kind::isMelodic(kind) ? note.instrument : note.pitch; }
int64_t placeOf(const Note& note, ChannelKind kind) { return channel_kind::isMelodic(kind) ? note.instrument : note.pitch; }

std::optional<Renumbering> add(Channel& channel) {
  if (count(channel) >= limit(channel)) return std::nullopt;
  Renumbering places = unchanged(channel);
  // A melodic entry is numbered by its index, a drum from one: with three entries present the new
  // one is INSTRUMENT 3 or DRUM 4.
  const std::string label = std::to_string(count(channel) + (melodic(channel) ? 0 : 1));
  if (melodic(channel)) {
    Instrument added = channel.instrument(0);
    added.name = "INSTRUMENT " + label;
    channel.instruments.push_back(std::move(added));
  } else {
    drumsToEdit(channel).push_back(DrumSound{.name = "DRUM " + label});
  }
  return places;
}

std::optional<Renumbering> duplicate(Channel& channel, int64_t index) {
  if (count(channel) >= limit(channel) || index < 0 || index >= static_cast<int64_t>(count(channel)))
    return std::nullopt;
  Renumbering places = unchanged(channel);
  for (auto& place : places)
    if (place > index) ++place;
  if (melodic(channel)) {
    // Entry `index` sits at position index - 1 of the further instruments, so inserting at `index`
    // puts the copy right after it; for 0 that is the front.
    channel.instruments.insert(channel.instruments.begin() + index, channel.instrument(index));
    return places;
  }
  auto& drums = drumsToEdit(channel);
  const DrumSound copy = drums[static_cast<size_t>(index)];
  drums.insert(drums.begin() + index + 1, copy);
  return places;
}

std::optional<Renumbering> remove(Channel& channel, int64_t index) {
  // The last drum row must stay, since an empty list would mean the default set again.
  if (!editable(channel, index) || count(channel) <= 1) return std::nullopt;
  Renumbering places = unchanged(channel);
  for (auto& place : places) place = place == index ? 0 : place > index ? place - 1 : place;
  onList(channel, [&](auto& list, int64_t first) { list.erase(list.begin() + (index - first)); });
  return places;
}

std::optional<Renumbering> move(Channel& channel, int64_t from, int64_t to) {
  if (!editable(channel, from) || !editable(channel, to) || from == to) return std::nullopt;
  Renumbering places = unchanged(channel);
  for (auto& place : places) {
    // Moving 1 to 3 among four entries gives 0, 3, 1, 2: those passed over shift by one, just as
    // the rotation below shifts the list.
    if (place == from) place = to;
    else if (from < to && place > from && place <= to) --place;
    else if (to < from && place >= to && place < from) ++place;
  }
  onList(channel, [&](auto& list, int64_t first) {
    const auto a = list.begin() + (from - first), b = list.begin() + (to - first);
    if (from < to) std::rotate(a, a + 1, b + 1);
    else std::rotate(b, a, a + 1);
  });
  return places;
}

bool rename(Channel& channel, int64_t index, const std::string& wanted) {
  // Checked before the list is touched, so an unchanged name does not write out the default drums.
  if (!editable(channel, index) || name(channel, index) == wanted) return false;
  onList(channel, [&](auto& list, int64_t first) { list[static_cast<size_t>(index - first)].name = wanted; });
  return true;
}

}  // namespace varkoon::instrument_list
