/*
 * Turns presses, moves and releases into one gesture at a time: a note drag, a slide drag or a
 * rubber band. A press picks the gesture from the modifiers and the note under the point, each
 * move feeds the open one, and release() ends it and stops the audition. Note drags write to the
 * song while they run, through an edit transaction held until the release; a slide is written only
 * at the release. Moves are computed from what was stored at the press, so rounding never builds
 * up.
 */
#include "ui/pianoroll/PianoRollGestures.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/pianoroll/PianoRollGeometry.hpp"

namespace varkoon {
namespace {

int64_t roundAway(double value) { return static_cast<int64_t>(std::round(value)); }

}  // namespace

void PianoRollGestures::press(QPointF point, const PianoRollGeometry& geometry, PressModifiers modifiers) {
  if (modifiers.shift) return shiftPress(point, geometry, modifiers.control);
  if (modifiers.alt) return altPress(point, geometry);
  // Must be set before changed(), which starts the drag from this stored point.
  pressPoint_ = point;
  changed(point, geometry);
}

void PianoRollGestures::move(QPointF point, const PianoRollGeometry& geometry) {
  if (band_) return stretchBand(point, geometry);
  if (slideDrag_) {
    // Clamping keeps the target on a real row while the pointer is above or below the grid.
    const int64_t row = std::clamp<int64_t>(geometry.rowAt(point.y()), 0, geometry.largestRow());
    slideDrag_->target = geometry.pitchOfRow(row);
    return;
  }
  if (pressPoint_) changed(point, geometry);
}

void PianoRollGestures::release() {
  // The slide is taken out and cleared in one step, then written. With no gesture open the whole
  // method does nothing, so other presses call it first to end whatever is still held.
  if (const auto slide = std::exchange(slideDrag_, std::nullopt)) vm_.setSlideTarget(slide->note.id, slide->target);
  pressPoint_.reset();
  drag_.reset();
  edit_.reset();
  band_.reset();
  if (sounding_) vm_.endAudition();
  sounding_.reset();
}

void PianoRollGestures::rightClick(QPointF point, const PianoRollGeometry& geometry) {
  if (const auto hit = geometry.noteAt(vm_.editedNotes(), point)) vm_.deleteNote(hit->id);
}

// Shift only selects: a note goes in or out, an empty cell starts a band
// that replaces the selection, or adds to it.
void PianoRollGestures::shiftPress(QPointF point, const PianoRollGeometry& geometry, bool adding) {
  release();
  if (const auto hit = geometry.noteAt(vm_.editedNotes(), point)) {
    auto selection = vm_.selection();
    // erase() returns 0 when the note was not selected, and only then is it inserted.
    if (!selection.erase(hit->id)) selection.insert(hit->id);
    vm_.setSelection(std::move(selection));
    return;
  }
  band_ = RubberBand{point, point, adding ? vm_.selection() : ProjectViewModel::Selection{}};
  // Without Ctrl this empties the selection at once, even if the pointer never moves.
  vm_.setSelection(band_->before);
}

// The drums have no slides: Alt there does what a plain press does.
void PianoRollGestures::altPress(QPointF point, const PianoRollGeometry& geometry) {
  const auto hit = geometry.noteAt(vm_.editedNotes(), point);
  // The fallback passes no modifiers, so press() takes its plain path and cannot come back here.
  if (!hit || !channel_kind::isMelodic(vm_.selectedChannel().kind)) return press(point, geometry);
  release();
  vm_.setSelection({hit->id});
  // Starting from the current target means a release without a move leaves an existing slide as it
  // was.
  slideDrag_ = SlideDrag{*hit, hit->slide.value_or(hit->pitch)};
}

void PianoRollGestures::stretchBand(QPointF point, const PianoRollGeometry& geometry) {
  band_->currentPoint = point;
  const QRectF rect = band_->rect();
  // Rebuilt from the selection at the press, so a note drops out again when the band shrinks away
  // from it.
  auto selection = band_->before;
  for (const Note& note : vm_.editedNotes())
    if (geometry.noteRect(note).intersects(rect)) selection.insert(note.id);
  vm_.setSelection(std::move(selection));
}

// A press that began nothing is retried from the same point at every move.
void PianoRollGestures::changed(QPointF current, const PianoRollGeometry& geometry) {
  if (drag_) {
    update(current, geometry);
  } else {
    begin(*pressPoint_, geometry);
  }
}

void PianoRollGestures::begin(QPointF point, const PianoRollGeometry& geometry) {
  if (const auto hit = geometry.noteAt(vm_.editedNotes(), point)) {
    beginOnNote(*hit, point, geometry);
  } else {
    beginOnEmptyCell(point, geometry);
  }
}

void PianoRollGestures::beginOnNote(const Note& note, QPointF point, const PianoRollGeometry& geometry) {
  // A lone selected note is not a group. Pressing a note outside the selection replaces the
  // selection with that note.
  const bool inGroup = vm_.selection().size() > 1 && vm_.selection().contains(note.id);
  if (!inGroup) vm_.setSelection({note.id});
  const auto kind = geometry.inResizeZone(note, point) ? ActiveDrag::Kind::resize : ActiveDrag::Kind::move;
  edit_ = vm_.beginEdit();
  drag_ = ActiveDrag{note.id, kind, note, point};
  // An empty group marks a single-note drag for the update methods.
  if (inGroup) {
    drag_->group = vm_.selectedNotes();
    drag_->bounds = vm_.noteBounds();
  }
  // Comes after drag_ is set, because sound() takes the note's effects from it.
  sound(note.pitch);
}

void PianoRollGestures::beginOnEmptyCell(QPointF point, const PianoRollGeometry& geometry) {
  const int64_t row = geometry.rowAt(point.y());
  if (row < 0 || row > geometry.largestRow()) return;
  // Rows outside the grid are refused above, but columns are pulled in: with 64 ticks, column 70
  // becomes 63.
  const int64_t start = std::min(std::max<int64_t>(geometry.columnAt(point.x()), 0), geometry.totalTicks - 1);
  // In step entry the keys place the notes; a click says where.
  if (vm_.liveInput().stepEntry()) return vm_.liveInput().placeStepCursor(start);
  auto edit = vm_.beginAddNote(geometry.pitchOfRow(row), start);
  if (!edit) return;
  // The id is read from the selection, so beginAddNote() must leave the new note selected.
  const Uuid id = *vm_.selection().begin();
  if (const auto added = vm_.note(id)) {
    // Dragging on from a new note resizes it, its start staying where it was added.
    drag_ = ActiveDrag{id, ActiveDrag::Kind::resize, *added, point};
    edit_ = std::move(edit);
    sound(added->pitch);
  }
}

void PianoRollGestures::update(QPointF point, const PianoRollGeometry& geometry) {
  if (!drag_) return;
  const ActiveDrag& drag = *drag_;
  if (drag.kind == ActiveDrag::Kind::move) {
    updateMove(drag, point, geometry);
  } else {
    updateResize(drag, point, geometry);
  }
}

// A group moves by the offset that snaps the pressed note, clamped as a whole.
void PianoRollGestures::updateMove(const ActiveDrag& drag, QPointF point, const PianoRollGeometry& geometry) {
  const Note& o = drag.origin;
  // The distance from the press counts, not the pointer's own column, so the note does not jump to
  // the pointer. With cells 9 wide, 40 points give 4 ticks; a start of 6 becomes 10, which a grid
  // of 4 snaps to 12.
  const int64_t dc = roundAway((point.x() - drag.startPoint.x()) / geometry.cellWidth);
  const int64_t dr = roundAway((point.y() - drag.startPoint.y()) / geometry.rowHeight);
  if (!drag.group.empty()) {
    // Only the pressed note lands on the grid; the others keep their distance from it. The pitch
    // goes through rows because one row down lowers a melodic pitch but raises a drum number.
    const NoteOffset wanted{.ticks = geometry.snap(o.start + dc) - o.start,
                            .pitch = geometry.pitchOfRow(geometry.rowOfPitch(o.pitch) + dr) - o.pitch};
    const NoteOffset offset = clampedOffset(drag.group, wanted, drag.bounds);
    edit_->updateNotes(moved(drag.group, offset));
    sound(o.pitch + offset.pitch);
    return;
  }
  // The editing core keeps the note whole inside the pattern and the rows.
  edit_->updateNote(drag.id, geometry.pitchOfRow(geometry.rowOfPitch(o.pitch) + dr), geometry.snap(o.start + dc),
                    std::nullopt);
  // Read back because the edit may have stopped short of the pitch asked for.
  if (const auto now = vm_.note(drag.id)) sound(now->pitch);
}

// A group's lengths all change by what the pressed note's changes.
void PianoRollGestures::updateResize(const ActiveDrag& drag, QPointF point, const PianoRollGeometry& geometry) {
  const Note& o = drag.origin;
  const int64_t step = geometry.gridStep;
  // The end goes to the nearest grid step counted from the note's start: with cells 9 wide, x =
  // 100 is column 11, and from start 4 on a grid of 4 that is 1.75 steps, so 2 steps or 8 ticks.
  const int64_t column = roundAway(point.x() / geometry.cellWidth);
  const int64_t steps = roundAway(static_cast<double>(column - o.start) / static_cast<double>(step));
  const int64_t room = geometry.totalTicks - o.start;
  // At least one step, but the room left wins: a note at 62 of 64 gets length 2 even on a grid of
  // 4.
  const int64_t length = room >= 1 ? std::min(room, std::max(steps * step, step)) : 1;
  if (!drag.group.empty()) {
    edit_->updateNotes(resized(drag.group, length - o.length, drag.bounds));
    return;
  }
  edit_->updateNote(drag.id, std::nullopt, std::nullopt, length);
}

// A pressed note sounds with its effects, at the pitch it has been moved to.
void PianoRollGestures::sound(int64_t pitch) {
  // Skips moves within the same row, which would otherwise restart the sound. After a release
  // nothing is stored, so the first call goes through.
  if (sounding_ == pitch) return;
  sounding_ = pitch;
  if (!drag_) return vm_.audition(pitch);
  Note moved = drag_->origin;
  // Must run before the pitch is replaced, as it needs the old one: a note at 60 sliding to 64,
  // moved to 62, slides to 66.
  if (moved.slide) moved.slide = *moved.slide + pitch - moved.pitch;
  moved.pitch = pitch;
  vm_.audition(moved);
}

}  // namespace varkoon
