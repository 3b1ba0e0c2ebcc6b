#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "model/Note.hpp"
#include "model/WaveLevels.hpp"
#include "model/Uuid.hpp"

namespace varkoon {

class ProjectViewModel;

// One gesture's live edit of the song, one undo step. The step is recorded
// by the first change that moves a note (or by beginAddNote, which adds
// one), so a press that only selects records none; every later change
// belongs to that step, so a gesture cannot change the song without one.
//
//   auto edit = vm.beginEdit();          // on the press
//   edit.updateNote(id, pitch, start, std::nullopt);   // every move
//   edit.end();                          // on the release (or let it go)
//
// It closes when ended, destroyed or moved from, and also as soon as the
// history moves on without it (an undo, another edit, a new song): from then
// on its changes are ignored rather than slipped in under another step.
// Move-only; it must not outlive its view model. Main thread only.
class EditTransaction {
 public:
  EditTransaction(EditTransaction&& other) noexcept;
  EditTransaction& operator=(EditTransaction&& other) noexcept;
  EditTransaction(const EditTransaction&) = delete;
  EditTransaction& operator=(const EditTransaction&) = delete;
  ~EditTransaction() { end(); }

  // Replaces the given fields of a note of the selected channel; the
  // editing core keeps it inside the pattern and the range. Notifies
  // `notes` and runs the common steps after an edit when the note changed.
  void updateNote(const Uuid& id, std::optional<int64_t> pitch, std::optional<int64_t> start,
                  std::optional<int64_t> length);
  // The same for several notes at once, with one notification: each given
  // note's pitch, start, length and velocity replace those of the note with
  // its id.
  void updateNotes(std::span<const Note> notes);
  // The wave channel's current sound's drawn wave, as a stroke draws it.
  void updateWaveTable(const WaveLevels& levels, size_t channel);
  void end() { vm_ = nullptr; }
  bool isOpen() const;

 private:
  friend class ProjectViewModel;
  EditTransaction(ProjectViewModel& vm, uint64_t step, bool recorded) : vm_(&vm), step_(step), recorded_(recorded) {}
  void record();

  ProjectViewModel* vm_;
  uint64_t step_;  // the history's revision at the start, then right after this edit's step
  bool recorded_;
};

}  // namespace varkoon
