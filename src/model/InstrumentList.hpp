#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Channel.hpp"

namespace varkoon::instrument_list {

// A channel's sounds as a list a musician edits: on a pulse or wave channel
// the channel's own sound (0) and its further instruments, on the noise
// channel its drum rows. A note's place in the list is its instrument, or
// on the noise channel its pitch.
size_t count(const Channel& channel);
size_t limit(const Channel& channel);
// The first entry that may be moved, renamed or deleted: the channel's own
// sound stays first.
int64_t firstEditable(const Channel& channel);
std::string name(const Channel& channel, int64_t index);
int64_t& placeOf(Note& note, ChannelKind kind);
int64_t placeOf(const Note& note, ChannelKind kind);

// Where each entry's notes go after a change: by old place, the new one.
using Renumbering = std::vector<int64_t>;

// Each changes the list and tells how the notes follow, so that each note
// keeps its sound; nothing when the change is not possible. A new entry
// starts from the channel's own sound or, on the noise channel, from a
// plain noise; a copy goes right after its original; the notes of a deleted
// entry go to the first.
std::optional<Renumbering> add(Channel& channel);
std::optional<Renumbering> duplicate(Channel& channel, int64_t index);
std::optional<Renumbering> remove(Channel& channel, int64_t index);
std::optional<Renumbering> move(Channel& channel, int64_t from, int64_t to);
// The name is kept as given; see the editing core for what it accepts.
bool rename(Channel& channel, int64_t index, const std::string& name);

}  // namespace varkoon::instrument_list
