#pragma once
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Note.hpp"
#include "model/NoteBounds.hpp"
#include "model/Project.hpp"
#include "model/Uuid.hpp"
#include "viewmodel/editing/EditTransaction.hpp"
#include "viewmodel/song/SongEditor.hpp"

namespace varkoon {

// Where notes played in go: the edited cell of the song, changed only
// through the editing core, each change an undo step as any other edit's.
// The view model gives the live input this much of itself and no more.
class LiveTarget {
 public:
  virtual ~LiveTarget() = default;

  virtual const Project& project() const = 0;
  // The selected slot, in the selected channel's row.
  virtual Cell editedCell() const = 0;
  virtual const std::vector<Note>& editedNotes() const = 0;
  // Where a note may lie in the edited cell.
  virtual NoteBounds noteBounds() const = 0;
  // The instrument notes played in take: the edited channel's current one.
  virtual int64_t currentInstrument() const = 0;
  // Makes the roll edit `cell`, as a click in the strip does.
  virtual void editCell(Cell cell) = 0;

  // Alerts and tells true when `adding` notes would pass the song's limit.
  virtual bool refuseBeyondNoteLimit(size_t adding) = 0;
  // Adds the note as it is given and selects it; the transaction changes it
  // within the same undo step. None when it was refused.
  virtual std::optional<EditTransaction> beginPlaceNote(const Note& note) = 0;
  // New notes in the edited cell, as one undo step and the new selection.
  virtual void insertNotes(std::vector<Note> notes) = 0;
  virtual void removeNotes(const std::set<Uuid>& ids) = 0;
  virtual void alert(std::string message) = 0;
};

}  // namespace varkoon
