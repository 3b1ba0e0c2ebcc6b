#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Channel.hpp"
#include "model/GridDivision.hpp"
#include "model/MusicalTime.hpp"
#include "model/Slot.hpp"

namespace varkoon {

// The whole song: four fixed channels, each with its patterns, and the order
// of slots that places them. A plain value; a copy is a complete, independent
// snapshot that shares the patterns it has not changed.
struct Project {
  static constexpr std::array<int64_t, 5> barOptions{1, 2, 4, 8, 16};
  static constexpr int64_t tempoMin = 40;
  static constexpr int64_t tempoMax = 300;
  static constexpr int64_t ticksPerBar = musical_time::ticksPerBar;
  // Notes in the whole song, counted as holdsNoteCount says. Written out, a
  // note takes at most about 300 bytes, so a full song stays well inside
  // what the reader reads.
  static constexpr size_t noteLimit = 32768;
  static constexpr size_t maxSlots = 256;
  static constexpr int64_t maxSongBars = 1024;
  static constexpr int64_t newestVersion = 2;  // the newest document version this build reads

  int64_t version = 1;
  int64_t tempo = 120;
  int64_t bars = 4;  // the length of every pattern
  GridDivision grid = GridDivision::sixteenth;
  bool loop = true;
  std::vector<Channel> channels = defaultChannels();
  std::vector<Slot> order = std::vector<Slot>(1);  // 1 to maxSlots, at most maxSongBars in all
  int64_t loopStart = 0;            // the slot the wrap returns to

  // One pattern's length.
  int64_t totalTicks() const { return bars * ticksPerBar; }
  // The slots written out one after another.
  int64_t songTicks() const { return musical_time::songTicks(bars, static_cast<int64_t>(order.size())); }
  int64_t loopStartTick() const {
    return musical_time::loopStartTick(bars, static_cast<int64_t>(order.size()), loopStart);
  }
  // The most slots a song of this pattern length may have.
  size_t slotLimit() const { return slotLimit(bars); }
  static size_t slotLimit(int64_t bars);

  // The pattern a slot plays on a channel; null for an empty cell.
  const Pattern* cellPattern(size_t slot, size_t channel) const;
  // The notes of a cell to change, copied first (see Channel::notesToEdit);
  // an empty cell gets a new pattern of its own.
  std::vector<Note>& notesToEdit(size_t slot, size_t channel);
  // Appends a pattern with the next free default name; returns its index.
  int64_t addPattern(size_t channel);
  // "A", "B", … "Z", "AA", "AB", …: the name the channel's next pattern gets.
  std::string nextPatternName(size_t channel) const;
  // True when the song is one slot playing pattern 0 of every channel, each
  // channel with that one pattern under its default name, looping from the
  // start: the first document version holds it whole.
  bool isSinglePattern() const;

  // Cuts, raises or drops notes so that every note fits its pattern and its
  // channel's pitch range. Identity and velocity are left alone.
  void clampNotes();

  bool hasNotes() const;  // in any slot
  // In every pattern, used or not, each once however many slots name it:
  // the notes its document writes out.
  size_t noteCount() const;
  // Whether a song of `notes` notes, counted as noteCount() counts them, may
  // be kept: the reader refuses a document holding more, so no edit may
  // make one.
  static bool holdsNoteCount(size_t notes) { return notes <= noteLimit; }
  bool channelHasNotes(size_t channel) const;  // in any slot
  // A channel's notes as the order writes them out into one long pattern:
  // slot by slot, each note moved to its slot's start and cut at its
  // pattern's end; a note starting outside its pattern is left out.
  std::vector<Note> songNotes(size_t channel) const;

  static bool isBarOption(int64_t bars);
  static std::vector<Channel> defaultChannels();

  friend bool operator==(const Project&, const Project&) = default;
};

}  // namespace varkoon
