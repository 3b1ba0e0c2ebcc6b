#pragma once
// Where each of the edited notes stops sounding, kept from one version of
// the notes to the next: a drag moves a few notes of thousands, so the start
// order is mended where they moved instead of sorted again at every paint,
// and the notes whose silent rest changed are told apart for the repaint.
// Notes are known by their position, as the editing core keeps them.
//
//   const auto changed = index.refresh(vm.editedNotes());  // after an edit
//   paintPianoRoll(painter, vm, geometry, dirty, index.ends());
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

class SoundingIndex {
 public:
  // Brings the index up to `notes`: the positions of the notes whose
  // sounding end changed; none to tell when the number of notes changed.
  std::optional<std::vector<size_t>> refresh(std::span<const Note> notes);
  // One end per note of the last refresh, in their order.
  const std::vector<int64_t>& ends() const { return ends_; }

 private:
  struct Place {
    int64_t start;
    int64_t length;
  };

  void mendOrder(const std::vector<size_t>& moved);

  std::vector<Place> places_;
  std::vector<size_t> order_;
  std::vector<int64_t> ends_;
};

}  // namespace varkoon
