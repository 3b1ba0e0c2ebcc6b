// The live input's side of the view model: the edited cell, changed through
// the same steps as every other edit.
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

// Adapter that lets live input reach the view model through the LiveTarget interface alone. It
// keeps no song state: each call forwards to the view model, so live edits meet the same note
// limit, undo steps and signals as the others. Being nested, it may also call private members.
class ProjectViewModel::LiveSide final : public LiveTarget {
 public:
  explicit LiveSide(ProjectViewModel& vm) : vm_(vm) {}

  const Project& project() const override { return vm_.project(); }
  Cell editedCell() const override { return vm_.selectedCell(); }
  const std::vector<Note>& editedNotes() const override { return vm_.editedNotes(); }
  NoteBounds noteBounds() const override { return vm_.noteBounds(); }
  int64_t currentInstrument() const override { return vm_.instruments().current(); }
  void editCell(Cell cell) override { vm_.selectCell(cell); }
  bool refuseBeyondNoteLimit(size_t adding) override { return vm_.refuseBeyondNoteLimit(adding); }
  std::optional<EditTransaction> beginPlaceNote(const Note& note) override { return vm_.beginPlaceNote(note); }
  void insertNotes(std::vector<Note> notes) override { vm_.insertNotes(std::move(notes)); }
  void removeNotes(const std::set<Uuid>& ids) override { vm_.removeNotes(ids); }
  void alert(std::string message) override { vm_.setAlertMessage(std::move(message)); }

 private:
  // Not owned: the view model must outlive this object.
  ProjectViewModel& vm_;
};

// The caller owns the result and sees only the interface, since the class is defined in this
// source file.
std::unique_ptr<LiveTarget> ProjectViewModel::makeLiveSide() { return std::make_unique<LiveSide>(*this); }

}  // namespace varkoon
