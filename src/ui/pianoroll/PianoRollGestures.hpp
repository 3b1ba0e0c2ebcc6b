#pragma once
// The piano roll's note editing: a press on an empty cell adds a note and
// stretches it while the button is held; a press on a note selects it and
// moves it, or resizes it near its right end; a right click deletes. A press
// on a note of a selection of several moves or resizes them all. With Shift,
// a press on a note adds it to the selection or takes it out, and a drag from
// an empty cell draws a rubber band whose notes become the selection; with
// Ctrl+Shift the band adds them to it instead. Every
// update is computed from the notes as they were at the press, and a whole
// drag is one undo step, recorded at the first change. Positions are snapped
// here; the view model's editing core keeps a moved note inside the pattern
// and the rows, and a group move keeps its shape (GroupEdit). The pressed
// note is auditioned while the button is down, again at every pitch a move
// reaches (a resize keeps the sound as it is); selecting with Shift makes no
// sound. With Alt, a drag from a note of a pulse or wave channel to another
// row sets that row as the note's slide target at the release (the note's
// own row removes the slide); one step.
//
//   gestures.press(point, geometry, {.shift = true});   // left press on the canvas
//   gestures.move(point, geometry);           // every move while held
//   gestures.release();
//   gestures.rightClick(point, geometry);
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "model/Note.hpp"
#include "model/Uuid.hpp"
#include "viewmodel/editing/EditTransaction.hpp"
#include "viewmodel/editing/GroupEdit.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

struct PianoRollGeometry;

// The keys held at a press that change what it does.
struct PressModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;  // sets a slide target
};

class PianoRollGestures {
 public:
  struct ActiveDrag {
    enum class Kind { move, resize };
    Uuid id;
    Kind kind;
    Note origin;
    QPointF startPoint;
    std::vector<Note> group = {};  // the selected notes at the press, when several move together
    NoteBounds bounds = {};
  };

  struct SlideDrag {
    Note note;
    int64_t target;  // the pitch of the row under the pointer
  };

  struct RubberBand {
    QPointF startPoint;
    QPointF currentPoint;
    ProjectViewModel::Selection before;
    QRectF rect() const { return QRectF(startPoint, currentPoint).normalized(); }
  };

  explicit PianoRollGestures(ProjectViewModel& vm) : vm_(vm) {}

  // The drag recogniser: the press is its first change, each move a later one.
  void press(QPointF point, const PianoRollGeometry& geometry, PressModifiers modifiers = {});
  void move(QPointF point, const PianoRollGeometry& geometry);
  void release();
  void rightClick(QPointF point, const PianoRollGeometry& geometry);

  void begin(QPointF point, const PianoRollGeometry& geometry);
  void update(QPointF point, const PianoRollGeometry& geometry);

  const std::optional<ActiveDrag>& drag() const { return drag_; }
  const std::optional<RubberBand>& band() const { return band_; }
  const std::optional<SlideDrag>& slideDrag() const { return slideDrag_; }

 private:
  void changed(QPointF current, const PianoRollGeometry& geometry);
  void shiftPress(QPointF point, const PianoRollGeometry& geometry, bool adding);
  void stretchBand(QPointF point, const PianoRollGeometry& geometry);
  void beginOnNote(const Note& note, QPointF point, const PianoRollGeometry& geometry);
  void beginOnEmptyCell(QPointF point, const PianoRollGeometry& geometry);
  void updateMove(const ActiveDrag& drag, QPointF point, const PianoRollGeometry& geometry);
  void updateResize(const ActiveDrag& drag, QPointF point, const PianoRollGeometry& geometry);
  void altPress(QPointF point, const PianoRollGeometry& geometry);
  void sound(int64_t pitch);

  ProjectViewModel& vm_;
  std::optional<QPointF> pressPoint_;
  std::optional<ActiveDrag> drag_;
  std::optional<EditTransaction> edit_;  // open exactly while drag_ is set
  std::optional<RubberBand> band_;
  std::optional<SlideDrag> slideDrag_;
  std::optional<int64_t> sounding_;  // the pitch auditioned since the press
};

}  // namespace varkoon
