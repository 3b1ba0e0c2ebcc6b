#pragma once
// The lane under the piano roll that shows each note of the edited cell as a
// bar as tall as its velocity (0 to 15), in the channel's colour, level with
// the roll's columns as it scrolls and zooms. Dragging a bar up or down sets
// its velocity; when the note is selected, the selection's notes move by as
// much together. One stroke is one undo step.
//
//   auto* lane = new VelocityLane(vm, *pianoRoll);
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/Note.hpp"
#include "ui/pianoroll/VelocityLaneGeometry.hpp"
#include "viewmodel/editing/EditTransaction.hpp"

namespace varkoon {

struct NoteChange;
class PianoRollView;
class ProjectViewModel;

class VelocityLane : public QWidget {
 public:
  VelocityLane(ProjectViewModel& vm, PianoRollView& roll, QWidget* parent = nullptr);

  VelocityLaneGeometry layout() const;
  // What a change of notes repaints.
  QRect areaOf(const NoteChange& change) const;
  bool isStroking() const { return stroke_.has_value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Stroke {
    EditTransaction edit;
    std::vector<Note> notes;  // as they were at the press
    int64_t pressedVelocity;
  };

  void notesChanged();
  void strokeTo(double y);

  ProjectViewModel& vm_;
  PianoRollView& roll_;
  std::optional<Stroke> stroke_;
};

}  // namespace varkoon
