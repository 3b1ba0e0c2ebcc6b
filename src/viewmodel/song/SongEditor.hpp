#pragma once
// The song's shape: which slot is selected (its one owner: the roll, the
// transport and the live input read it here), and the commands that change
// the order of slots and the patterns its cells name. Each command works on a
// copy, so a refused one or one that changes nothing leaves the song alone
// and the caller records an undo step only for a real edit.
//
//   const SongEdit edit = SongEditor::apply(SongCommand::insertSlot, song, {slot, channel});
//   if (edit.song) { recordUndoStep(); song = std::move(*edit.song); select(edit.slot); }
//   else if (!edit.refusal.empty()) alert(edit.refusal);
#include <cstddef>
#include <optional>
#include <string>

#include "model/Project.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

enum class SongCommand {
  insertSlot,     // an empty slot after the selected one
  duplicateSlot,  // a new slot after it naming the same patterns
  deleteSlot,     // never the last one
  moveSlotLeft,
  moveSlotRight,
  setLoopStart,
  newPattern,     // an empty pattern with the next name in the cell
  makeUnique,     // an independent copy of the cell's pattern in its place
  clearCell,
  removeUnusedPatterns,
};

// A cell of the strip: a slot and a channel.
struct Cell {
  size_t slot = 0;
  size_t channel = 0;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// What a command made: the new song and the slot to select, or why it was
// refused; neither when there was nothing to do.
struct SongEdit {
  std::optional<Project> song;
  size_t slot = 0;
  std::string refusal;
};

class SongEditor {
 public:
  struct Signals {
    Signal selectedSlot;
  };

  SongEditor() = default;
  SongEditor(const SongEditor&) = delete;
  SongEditor& operator=(const SongEditor&) = delete;

  Signals& changed() { return signals_; }
  // The slot whose cells the piano roll edits; it stays put while the song
  // changes, so readers may hold a reference.
  const size_t& slot() const { return slot_; }
  // Brought into the song's order; true (after telling the observers) when
  // the selected slot moved.
  bool select(size_t slot, const Project& project);

  static SongEdit apply(SongCommand command, const Project& project, Cell cell);
  // Names an existing pattern of the cell's channel in it, or none.
  static SongEdit choosePattern(const Project& project, Cell cell, std::optional<int64_t> pattern);
  // Trimmed; refused when empty or longer than Pattern::maxNameLength.
  static SongEdit renamePattern(const Project& project, Cell cell, const std::string& name);
  // The pattern of `from` also in slot `to` of the same row, or an
  // independent copy of it when `copy`.
  static SongEdit placeCell(const Project& project, Cell from, size_t to, bool copy);
  // The first slot that holds notes, on `channel` when it has some there,
  // else on the first channel that does; none for a song without notes.
  static std::optional<Cell> firstCellWithNotes(const Project& project, size_t channel);

 private:
  Signals signals_;
  size_t slot_ = 0;
};

}  // namespace varkoon
