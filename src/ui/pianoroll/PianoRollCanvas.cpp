#include "ui/pianoroll/PianoRollCanvas.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <iterator>
#include <span>
#include <vector>
#include <utility>

#include "ui/pianoroll/PianoRollPainter.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/RightClickCatcher.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// A note's antialiased edges and selection outline reach past its cells.
constexpr int repaintMargin = 2;

// The channel's accent at low opacity inside a 1-point border of it.
void paintBand(QPainter& painter, const QRectF& band, ChannelKind kind) {
  const QColor accent = Palette::accent(kind);
  painter.setPen(QPen(accent, 1));
  painter.setBrush(Palette::withOpacity(accent, 0.15));
  painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A change also moves where the notes it overlaps stop sounding (a later
// start cuts a note short), so their silent rests are repainted too.
NoteChange withCutShort(const NoteChange& change, std::span<const Note> notes) {
  NoteChange widened = change;
  for (const Note& note : notes)
    if (note.start < change.endTick && note.start + note.length > change.firstTick) widened.include(note);
  return widened;
}

}  // namespace

PianoRollCanvas::PianoRollCanvas(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent)
    : QWidget(parent),
      vm_(vm),
      geometry_(std::move(geometry)),
      gestures_(vm),
      frame_{vm.project().bars, vm.project().grid} {
  catchRightClicks(*this, [this](QPointF point) { gestures_.rightClick(point, geometry_()); });
  observeUpdate(*this, {&vm.changed().selectedChannelIndex, &vm.liveInput().changed().stepEntry,
                        &vm.liveInput().steps().changed().cursor, &vm.liveInput().steps().changed().length});
  observe(*this, {&vm.changed().project}, [this] { songChanged(); });
  observe(*this, {&vm.changed().selection}, [this] { selectionChanged(); });
  observe(*this, {&vm.changed().notes}, [this] { notesChanged(); });
  observe(*this, {&vm.changed().playhead}, [this] { playheadMoved(); });
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);  // a click on the grid takes the keyboard back from a control
}

void PianoRollCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  sounding_.refresh(vm_.editedNotes());
  paintPianoRoll(painter, vm_, geometry_(), event->rect(), sounding_.ends());
  paintedPlayhead_ = vm_.slotPlayhead();
  if (const auto& band = gestures_.band()) paintBand(painter, band->rect(), vm_.selectedChannel().kind);
  if (const auto& slide = gestures_.slideDrag()) paintSlide(painter, geometry_(), slide->note, slide->target);
}

void PianoRollCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  gestures_.press(event->position(), geometry_(),
                  {.shift = event->modifiers().testFlag(Qt::ShiftModifier),
                   .control = event->modifiers().testFlag(Qt::ControlModifier),
                   .alt = event->modifiers().testFlag(Qt::AltModifier)});
  bandMoved();
}

void PianoRollCanvas::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position();
  if (!event->buttons().testFlag(Qt::LeftButton)) return;
  dragTo(event->position());
  if (heldMove_) heldMove_(event->globalPosition());
}

void PianoRollCanvas::dragTo(QPointF point) {
  gestures_.move(point, geometry_());
  bandMoved();
}

void PianoRollCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  gestures_.release();
  bandMoved();
  if (heldMove_) heldMove_(std::nullopt);
}

void PianoRollCanvas::leaveEvent(QEvent* /*event*/) { pointer_.reset(); }

std::optional<int64_t> PianoRollCanvas::pointerTick() const {
  if (!pointer_) return std::nullopt;
  const PianoRollGeometry g = geometry_();
  const int64_t row = g.rowAt(pointer_->y());
  const int64_t column = g.columnAt(pointer_->x());
  if (row < 0 || row > g.largestRow() || column < 0 || column >= g.totalTicks) return std::nullopt;
  return column;
}

// Repaints only where the band was and is; a slide being drawn repaints all.
void PianoRollCanvas::bandMoved() {
  if (gestures_.slideDrag() || slidePainted_) update();
  slidePainted_ = gestures_.slideDrag().has_value();
  const auto& band = gestures_.band();
  const QRectF now = band ? band->rect() : QRectF();
  if (now == paintedBand_) return;
  update(paintedBand_.united(now).toAlignedRect().adjusted(-1, -1, 1, 1));
  paintedBand_ = now;
}

// Repaints where the changed notes were and are, on this channel or on
// one whose notes show as ghosts here, and the notes whose silent rest the
// change moved.
// A setting (tempo, volume, mute, sound, loop) changes nothing drawn here,
// and a song replaced whole says so through its notes.
void PianoRollCanvas::songChanged() {
  const Frame now{vm_.project().bars, vm_.project().grid};
  if (now == frame_) return;
  frame_ = now;
  update();
}

void PianoRollCanvas::notesChanged() {
  const NoteChange& change = vm_.noteChange();
  if (change.everything) return update();
  const auto& channels = vm_.project().channels;
  const bool melodic = channel_kind::isMelodic(vm_.selectedChannel().kind);
  const bool ghost = melodic && channel_kind::isMelodic(channels.at(change.channel).kind);
  if (change.channel != vm_.selectedChannelIndex() && !ghost) return;
  const PianoRollGeometry g = geometry_();
  const auto margin = [](const QRectF& r) {
    return r.toAlignedRect().adjusted(-repaintMargin, -repaintMargin, repaintMargin, repaintMargin);
  };
  if (change.channel != vm_.selectedChannelIndex())
    return update(margin(g.noteArea(change.firstTick, change.endTick, change.lowestPitch, change.highestPitch)));
  const std::vector<Note>& notes = vm_.editedNotes();
  const auto newEnds = sounding_.refresh(notes);
  // Notes added or removed: any note they overlap may sound for another length.
  const NoteChange shown = newEnds ? change : withCutShort(change, notes);
  QRegion area = margin(g.noteArea(shown.firstTick, shown.endTick, shown.lowestPitch, shown.highestPitch));
  for (const size_t i : newEnds.value_or(std::vector<size_t>{})) area += margin(g.noteRect(notes[i]));
  update(area);
}

// Repaints the notes that gained or lost their ring, each on its own: a
// selection may join two notes far apart.
void PianoRollCanvas::selectionChanged() {
  const auto& now = vm_.selection();
  std::vector<Uuid> changed;
  std::set_symmetric_difference(paintedSelection_.begin(), paintedSelection_.end(), now.begin(), now.end(),
                                std::back_inserter(changed));
  paintedSelection_ = now;
  const PianoRollGeometry g = geometry_();
  QRegion area;
  for (const Note& note : vm_.editedNotes())
    if (std::binary_search(changed.begin(), changed.end(), note.id))
      area += g.noteRect(note).toAlignedRect().adjusted(-repaintMargin, -repaintMargin, repaintMargin, repaintMargin);
  update(area);
}

// Playback moves the playhead 60 times a second: repaint only the strips it
// leaves and enters.
void PianoRollCanvas::playheadMoved() {
  update(playheadStrip(paintedPlayhead_));
  update(playheadStrip(vm_.slotPlayhead()));
}

QRect PianoRollCanvas::playheadStrip(int64_t playhead) const {
  if (playhead < 0) return {};
  const PianoRollGeometry g = geometry_();
  return QRectF(g.x(playhead), 0, 2, g.gridHeight()).toAlignedRect().adjusted(-1, 0, 1, 0);
}

}  // namespace varkoon
