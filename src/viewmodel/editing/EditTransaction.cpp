/*
 * Keeps a gesture's edits in one undo step by remembering the history revision it expects and
 * handing record() to the view model as a callback; at any other revision its edits do nothing.
 */
#include "viewmodel/editing/EditTransaction.hpp"

#include <utility>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

// Empties the source, so two transactions never hold the same step open.
EditTransaction::EditTransaction(EditTransaction&& other) noexcept
    : vm_(std::exchange(other.vm_, nullptr)), step_(other.step_), recorded_(other.recorded_) {}

EditTransaction& EditTransaction::operator=(EditTransaction&& other) noexcept {
  vm_ = std::exchange(other.vm_, nullptr);
  step_ = other.step_;
  recorded_ = other.recorded_;
  return *this;
}

bool EditTransaction::isOpen() const { return vm_ && vm_->historyRevision() == step_; }

void EditTransaction::updateNote(const Uuid& id, std::optional<int64_t> pitch, std::optional<int64_t> start,
                                 std::optional<int64_t> length) {
  if (isOpen()) vm_->updateNote(id, pitch, start, length, [this] { record(); });
}

void EditTransaction::updateNotes(std::span<const Note> notes) {
  if (isOpen()) vm_->updateNotes(notes, [this] { record(); });
}

void EditTransaction::record() {
  if (recorded_) return;
  vm_->pushUndo();
  // Read after pushUndo(): isOpen() compares against it, and the earlier revision would shut out
  // the gesture's next change.
  step_ = vm_->historyRevision();
  recorded_ = true;
}

void EditTransaction::updateWaveTable(const WaveLevels& levels, size_t channel) {
  if (isOpen()) vm_->updateWaveTable(levels, channel, [this] { record(); });
}

}  // namespace varkoon
