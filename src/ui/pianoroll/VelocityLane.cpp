/*
 * Paints the velocity bars of the edited notes and turns a left-button drag into velocity changes.
 * The geometry is built afresh from the roll's layout and scroll value for each paint, hit test
 * and drag step, so the lane keeps no copy that could fall behind. A press opens a stroke with an
 * edit and a copy of the selected notes, moves send shifted notes through that edit, and the
 * release drops it.
 */
#include "ui/pianoroll/VelocityLane.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/editing/NoteEffects.hpp"

namespace varkoon {
namespace {

constexpr double captionInset = 8;

// The bright ring of a selected note in the roll, one point wide here.
void paintRing(QPainter& painter, const QRectF& bar) {
  painter.setPen(QPen(Palette::text, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace

VelocityLane::VelocityLane(ProjectViewModel& vm, PianoRollView& roll, QWidget* parent)
    : QWidget(parent), vm_(vm), roll_(roll) {
  setFixedHeight(static_cast<int>(VelocityLaneGeometry::laneHeight));
  setToolTip("Velocity: drag a bar up or down (the selected notes move together)");
  observeUpdate(*this, {&vm.changed().project, &vm.changed().selectedChannelIndex, &vm.changed().selection,
                        &vm.songEditor().changed().selectedSlot});
  observe(*this, {&vm.changed().notes}, [this] { notesChanged(); });
  // The lane lies outside the roll's scroll area, so it has to repaint itself when the roll
  // scrolls. The range is watched too, as it can change while the scroll value stays the same.
  const QScrollBar& bar = *roll.horizontalScrollArea()->horizontalScrollBar();
  connect(&bar, &QScrollBar::valueChanged, this, [this] { update(); });
  connect(&bar, &QScrollBar::rangeChanged, this, [this] { update(); });
}

VelocityLaneGeometry VelocityLane::layout() const {
  return {.roll = roll_.layout(),
          .scrolled = static_cast<double>(roll_.horizontalScrollArea()->horizontalScrollBar()->value()),
          .height = static_cast<double>(height())};
}

// A change in another channel gives an empty rectangle, for which update() does nothing.
QRect VelocityLane::areaOf(const NoteChange& change) const {
  if (change.everything) return rect();
  if (change.channel != vm_.selectedChannelIndex() || change.isEmpty()) return {};
  return layout().area(change.firstTick, change.endTick).toAlignedRect().adjusted(-1, 0, 1, 0);
}

void VelocityLane::notesChanged() { update(areaOf(vm_.noteChange())); }

void VelocityLane::paintEvent(QPaintEvent* event) {
  const VelocityLaneGeometry g = layout();
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::well);
  painter.fillRect(QRectF(0, 0, PianoRollGeometry::keyWidth, height()), Palette::background);
  drawPixelLabel(painter, QRectF(captionInset, 0, PianoRollGeometry::keyWidth, height()),
                 Qt::AlignLeft | Qt::AlignVCenter, "VEL", 9, Palette::textDim);
  // Bars scrolled partly out to the left would otherwise paint over the caption.
  painter.setClipRect(QRectF(PianoRollGeometry::keyWidth, 0, width(), height()));
  const QColor accent = Palette::accent(vm_.selectedChannel().kind);
  const QRectF dirty = QRectF(event->rect()).adjusted(-1, 0, 1, 0);
  const auto& selection = vm_.selection();
  // The notes of a chord share one bar: filling it again over itself, with
  // nothing drawn between, changes no pixel.
  QRectF filled;  // no bar is empty
  for (const Note& note : vm_.editedNotes()) {
    const QRectF bar = g.barRect(note);
    if (!bar.intersects(dirty)) continue;
    if (bar != filled) painter.fillRect(bar, accent);
    filled = bar;
    if (!selection.contains(note.id)) continue;
    paintRing(painter, bar);
    // The ring now lies over the bar, so an equal bar that follows must be filled again. A later
    // unselected note of the chord thus covers the ring, in keeping with noteAt, which picks the
    // last note.
    filled = QRectF();
  }
}

void VelocityLane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const auto hit = layout().noteAt(vm_.editedNotes(), event->position());
  if (!hit) return;
  // This comes before the stroke copies the selected notes, so grabbing an unselected note moves
  // that note and not the earlier selection.
  if (!vm_.selection().contains(hit->id)) vm_.setSelection({hit->id});
  stroke_.emplace(Stroke{vm_.beginEdit(), vm_.selectedNotes(), hit->velocity});
  // The press itself already sets the velocity under the pointer, without waiting for a move.
  strokeTo(event->position().y());
}

void VelocityLane::mouseMoveEvent(QMouseEvent* event) {
  if (stroke_ && event->buttons().testFlag(Qt::LeftButton)) strokeTo(event->position().y());
}

void VelocityLane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) stroke_.reset();
}

// Each move shifts the notes from where they were at the press, so a drag
// back undoes what a drag past the limits clamped.
void VelocityLane::strokeTo(double y) {
  // With notes at 10 (the pressed one) and 14, dragging to 13 shifts both by 3, to 13 and a
  // clamped 15; dragging back to 10 restores 10 and 14.
  stroke_->edit.updateNotes(withVelocityShifted(stroke_->notes, layout().velocityAt(y) - stroke_->pressedVelocity));
}

}  // namespace varkoon
