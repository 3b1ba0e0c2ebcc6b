#pragma once
// The one way the notes of a song change, whoever asks: single edits,
// gestures, group edits, paste and duplicate, the arrow keys, the note
// effects. It keeps every note inside its pattern and its channel's pitch
// range and its effects inside theirs (clamping a moved or resized note,
// dropping or refusing a note that has no sensible place),
// and says what each edit changed so that views repaint only that.
//
//   NoteEditor editor(song);
//   const NoteChange change = editor.remove(channel, ids, [&] { recordUndoStep(); });
//   if (!change.isEmpty()) repaint(change);
//
// Every read of the notes being edited goes through notes(channel), every
// write through one private accessor: the place that decides which notes
// a channel edits now. Main thread only.
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <vector>

#include "model/Note.hpp"
#include "model/NoteBounds.hpp"
#include "model/Project.hpp"
#include "model/Uuid.hpp"

namespace varkoon {

// What one edit changed: on `channel`, the ticks [firstTick, endTick) and the
// pitches [lowestPitch, highestPitch] hold every changed note as it was and
// as it is. `everything` when the whole song may differ (a new song, an undo).
struct NoteChange {
  size_t channel = 0;
  bool everything = false;
  int64_t firstTick = 0;
  int64_t endTick = 0;
  int64_t lowestPitch = 0;
  int64_t highestPitch = -1;

  static NoteChange all() { return {.everything = true}; }
  bool isEmpty() const { return !everything && endTick <= firstTick; }
  // Widens the range to cover the note.
  void include(const Note& note);

  friend bool operator==(const NoteChange&, const NoteChange&) = default;
};

class NoteEditor {
 public:
  // Runs once, right before an edit changes the song, and only when it does.
  using BeforeChange = std::function<void()>;

  // `slot` is the slot whose cells are edited, read at every edit from its
  // owner, who keeps it inside the song's order; a song alone is edited in
  // its first slot.
  explicit NoteEditor(Project& project, const size_t& slot = firstSlot) : project_(project), slot_(slot) {}
  NoteEditor(const NoteEditor&) = delete;
  NoteEditor& operator=(const NoteEditor&) = delete;

  const std::vector<Note>& notes(size_t channel) const;
  // The last edit that changed notes; everything after songReplaced().
  const NoteChange& lastChange() const { return last_; }
  // Also when the edited slot moved.
  void songReplaced() { last_ = NoteChange::all(); }
  // Where the channel's notes may lie.
  NoteBounds bounds(size_t channel) const;

  // Each returns what it changed; an empty change left the song as it was.
  //
  // A new note at the channel's end; refused when its pitch is outside the
  // channel's range or it starts at or after the pattern's end.
  NoteChange add(size_t channel, const Note& note, const BeforeChange& before);
  // Gives the channel's notes the pitch, start, length, velocity and slide target of
  // the wanted note with the same identity, clamped: a note given a new
  // start keeps its length where it can, a note given a new length keeps
  // its start.
  NoteChange update(size_t channel, std::span<const Note> wanted, const BeforeChange& before);
  // New notes at the channel's end, brought inside the pattern and the range;
  // those starting at or after the pattern's end, or with an identity the
  // channel already holds, are dropped.
  NoteChange insert(size_t channel, std::span<const Note> added, const BeforeChange& before);
  NoteChange remove(size_t channel, const std::set<Uuid>& ids, const BeforeChange& before);
  // Gives the channel's notes the slide, vibrato, arpeggio and instrument of
  // the wanted note with the same identity, brought into their ranges; the
  // noise channel's notes take none.
  NoteChange changeEffects(size_t channel, std::span<const Note> wanted, const BeforeChange& before);
  // Moves every note of the channel, in all its patterns, from its place in
  // the channel's sounds to the one `places` gives (see instrument_list),
  // after the list changed.
  NoteChange renumber(size_t channel, std::span<const int64_t> places, const BeforeChange& before);

 private:
  const Channel& channelAt(size_t channel) const;
  ChannelKind kind(size_t channel) const;
  std::vector<Note>& editedNotes(size_t channel);
  // Keeps a change that happened as the last one, and hands it back.
  NoteChange changed(NoteChange change);

  static constexpr size_t firstSlot = 0;

  Project& project_;
  const size_t& slot_;
  NoteChange last_ = NoteChange::all();
};

}  // namespace varkoon
