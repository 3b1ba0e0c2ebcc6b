#include "ui/song/StripCanvas.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <vector>

#include "model/PitchRange.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/PaintBands.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr double inset = 3;
constexpr double nameHeight = 10;

// Where a pattern's notes sit in the lower part of its cell: one home for
// the painting and for the area a note edit repaints.
struct Miniature {
  QRectF area;
  bool drums;
  double lowest;
  double span;
  double perTick;
  double perPitch;

  Miniature(const QRectF& cell, ChannelKind kind, int64_t ticks)
      : area(cell.adjusted(inset, inset + nameHeight, -inset, -inset)),
        drums(kind == ChannelKind::noise),
        lowest(drums ? 0 : static_cast<double>(pitch_range::lowest)),
        span(drums ? 4 : static_cast<double>(pitch_range::highest - pitch_range::lowest + 1)),
        perTick(area.width() / static_cast<double>(std::max<int64_t>(ticks, 1))),
        perPitch(area.height() / span) {}

  double rowTop(int64_t pitch) const {
    const double p = static_cast<double>(pitch);
    return area.top() + (drums ? p : span - 1 - (p - lowest)) * perPitch;
  }
  QRectF noteRect(const Note& note) const {
    return {area.left() + static_cast<double>(note.start) * perTick, rowTop(note.pitch),
            std::max(static_cast<double>(note.length) * perTick - 0.5, 1.5), std::max(perPitch, 2.0)};
  }
  // Every pixel a note within the change may cover, before and after it.
  QRect changed(const NoteChange& change) const {
    const Note low{.pitch = change.lowestPitch, .start = change.firstTick, .length = change.endTick - change.firstTick};
    Note high = low;
    high.pitch = change.highestPitch;
    return noteRect(low).united(noteRect(high)).toAlignedRect().adjusted(-2, -2, 2, 2);
  }
};

// The pixels a note fills, rounded as the raster engine rounds a fill.
QRect pixelsOf(const QRectF& r) {
  const int left = qRound(r.left());
  const int top = qRound(r.top());
  return {left, top, qRound(r.right()) - left, qRound(r.bottom()) - top};
}

// Fills the covered pixels of `area`, one row after another, a run at a time.
void fillRuns(QPainter& painter, const QRect& area, const std::vector<char>& covered, const QColor& color) {
  const auto width = static_cast<size_t>(std::max(area.width(), 0));
  for (int y = 0; y < area.height(); ++y) {
    const char* row = covered.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
      if (!row[x]) continue;
      const size_t from = x;
      while (x + 1 < width && row[x + 1]) ++x;
      painter.fillRect(QRect(area.left() + static_cast<int>(from), area.top() + y, static_cast<int>(x + 1 - from), 1),
                       color);
    }
  }
}

// Only the notes that meet the repainted part are looked at, and the
// pixels they cover are filled a run at a time: a cell may hold thousands of
// notes, the 128 of a chord meeting in the same few pixels.
void paintMiniature(QPainter& painter, const QRectF& cell, const QRectF& dirty, const Pattern& pattern,
                    ChannelKind kind, int64_t ticks) {
  const Miniature miniature(cell, kind, ticks);
  const QRect reach = dirty.toAlignedRect();
  const auto width = static_cast<size_t>(std::max(reach.width(), 0));
  std::vector<char> covered(width * static_cast<size_t>(std::max(reach.height(), 0)), 0);
  // Rows and starts out of reach are told apart by plain arithmetic before
  // any rectangle is built.
  const double firstStart = (reach.left() - 1 - miniature.area.left()) / miniature.perTick;
  const double endStart = (reach.right() + 2 - miniature.area.left()) / miniature.perTick;
  for (const Note& note : pattern.notes) {
    const double start = static_cast<double>(note.start);
    if (start >= endStart || start + static_cast<double>(note.length) + 2 / miniature.perTick <= firstStart) continue;
    const double top = miniature.rowTop(note.pitch);
    if (top >= reach.bottom() + 2 || top + 2 + miniature.perPitch <= reach.top() - 1) continue;
    const QRect r = pixelsOf(miniature.noteRect(note)) & reach;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      char* row = covered.data() + static_cast<size_t>(y - reach.top()) * width;
      std::fill(row + (r.left() - reach.left()), row + (r.right() + 1 - reach.left()), 1);
    }
  }
  fillRuns(painter, reach, covered, Palette::accent(kind));
}

// A left-aligned label, laid out only when `dirty` reaches it: a playhead
// step crosses every cell. No glyph is wider than the font's widest, and one
// more of those covers any overhang.
void drawLeftLabel(QPainter& painter, const QRectF& box, Qt::Alignment vertical, const QString& text,
                   const QRectF& dirty) {
  const double reach = static_cast<double>(text.size() + 1) * QFontMetricsF(painter.font()).maxWidth();
  if (!QRectF(box.left(), box.top(), std::min(reach, box.width()), box.height()).intersects(dirty)) return;
  painter.drawText(box, Qt::AlignLeft | vertical, text);
}

void paintCell(QPainter& painter, const StripGeometry& g, const QRectF& dirty, const Project& project, Cell cell) {
  const QRectF r = g.cellRect(cell).adjusted(0, 0, -1, -1);
  const Pattern* pattern = project.cellPattern(cell.slot, cell.channel);
  const ChannelKind kind = project.channels[cell.channel].kind;
  painter.fillRect(r, pattern ? Palette::panel : Palette::well);
  if (!pattern) return;
  // Text costs even where it is clipped away, and a note edit mostly
  // repaints below it; a descender may reach a little past the name's line.
  if (dirty.intersects(QRectF(r.left(), r.top(), r.width(), inset + nameHeight + 2))) {
    painter.setFont(pixelFont(9));
    painter.setPen(Palette::withOpacity(Palette::accent(kind), 0.9));
    drawLeftLabel(painter, r.adjusted(inset, 2, -inset, 0), Qt::AlignTop, QString::fromStdString(pattern->name),
                  dirty);
  }
  paintMiniature(painter, r, dirty, *pattern, kind, project.totalTicks());
}

void paintHeader(QPainter& painter, const StripGeometry& g, const QRectF& dirty, const Project& project, size_t slot,
                 bool selected) {
  const QRectF r = g.headerRect(slot).adjusted(0, 0, -1, 0);
  painter.fillRect(r, selected ? Palette::line : Palette::background);
  painter.setFont(pixelFont(9));
  painter.setPen(selected ? Palette::text : Palette::textDim);
  drawLeftLabel(painter, r.adjusted(inset + 8, 0, 0, 0), Qt::AlignVCenter, QString::number(slot + 1), dirty);
  if (static_cast<int64_t>(slot) != project.loopStart) return;
  // The loop start: a flag in the header and a line down the slot's left edge.
  const QColor mark = project.loop ? Palette::text : Palette::textDim;
  painter.fillRect(QRectF(r.left(), 0, 2, g.height()), mark);
  const QPointF flag[] = {{r.left() + 2, 2}, {r.left() + 8, 6}, {r.left() + 2, 10}};
  painter.setPen(Qt::NoPen);
  painter.setBrush(mark);
  painter.drawPolygon(flag, 3);
}

}  // namespace

StripCanvas::Shown StripCanvas::Shown::of(const Project& project) {
  Shown shown{
      .order = project.order, .loopStart = project.loopStart, .loop = project.loop, .bars = project.bars,
      .patterns = {}, .kept = {}};
  for (const Channel& channel : project.channels) {
    shown.kept.push_back(channel.patterns);
    auto& addresses = shown.patterns.emplace_back();
    for (const PatternPtr& pattern : channel.patterns) addresses.push_back(pattern.get());
  }
  return shown;
}

bool StripCanvas::Shown::operator==(const Shown& other) const {
  return order == other.order && loopStart == other.loopStart && loop == other.loop && bars == other.bars &&
         patterns == other.patterns;
}

StripCanvas::StripCanvas(ProjectViewModel& vm, double zoom, QWidget* parent)
    : QWidget(parent), vm_(vm), zoom_(zoom) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  shown_ = Shown::of(vm.project());
  auto& s = vm.changed();
  observe(*this, {&s.project}, [this] { songChanged(); });
  observe(*this, {&s.notes}, [this] { notesChanged(); });
  observe(*this, {&vm.songEditor().changed().selectedSlot, &s.selectedChannelIndex}, [this] { selectionMoved(); });
  observe(*this, {&s.playhead}, [this] { playheadMoved(); });
  relayout();
}

StripGeometry StripCanvas::geometry() const { return StripGeometry::make(vm_.project().order.size(), zoom_); }

void StripCanvas::setZoom(double zoom) {
  zoom_ = zoom;
  relayout();
}

void StripCanvas::songChanged() {
  Shown now = Shown::of(vm_.project());
  if (now == shown_) return;
  shown_ = std::move(now);
  relayout();
}

void StripCanvas::relayout() {
  const StripGeometry g = geometry();
  setFixedSize(static_cast<int>(std::ceil(g.width())), static_cast<int>(std::ceil(g.height())));
  update();
}

// Repaints, in each cell whose pattern the edit replaced, the part of its
// miniature the changed notes cover: a pattern of thousands of notes may
// fill every slot.
void StripCanvas::notesChanged() {
  const NoteChange& change = vm_.noteChange();
  if (change.everything) return songChanged();
  Shown now = Shown::of(vm_.project());
  const auto channel = change.channel;
  const StripGeometry g = geometry();
  const bool sameCells = now.order == shown_.order && now.patterns[channel].size() == shown_.patterns[channel].size();
  QRegion area;
  for (size_t slot = 0; sameCells && slot < now.order.size(); ++slot) {
    const auto& index = now.order[slot].cells[channel];
    if (!index || now.patterns[channel][*index] == shown_.patterns[channel][*index]) continue;
    const QRectF cell = g.cellRect({slot, channel}).adjusted(0, 0, -1, -1);
    area += Miniature(cell, vm_.project().channels[channel].kind, vm_.project().totalTicks()).changed(change);
  }
  shown_ = std::move(now);
  if (!sameCells) return update(g.rowRect(channel).toAlignedRect());
  update(area);
}

void StripCanvas::selectionMoved() {
  const StripGeometry g = geometry();
  update(g.columnRect(paintedSlot_).toAlignedRect());
  update(g.columnRect(vm_.songEditor().slot()).toAlignedRect());
}

void StripCanvas::playheadMoved() {
  update(playheadStrip(paintedPlayhead_));
  update(playheadStrip(vm_.playhead()));
}

QRect StripCanvas::playheadStrip(int64_t tick) const {
  if (tick < 0) return {};
  const double x = geometry().tickX(tick, vm_.project().totalTicks());
  return QRectF(x - 1, 0, 4, height()).toAlignedRect();
}

void StripCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRectF dirty = event->rect();
  fillInBands(painter, dirty, Palette::line);
  const StripGeometry g = geometry();
  const Project& project = vm_.project();
  const Cell selected = vm_.selectedCell();
  const auto [first, last] = g.slotsIn(dirty);
  for (size_t slot = first; slot < last; ++slot) {
    for (size_t channel = 0; channel < StripGeometry::channelCount; ++channel)
      if (const QRectF cell = event->region().intersected(g.cellRect({slot, channel}).toAlignedRect()).boundingRect();
          !cell.isEmpty())
        paintCell(painter, g, cell, project, {slot, channel});
    // The loop start's line runs down through the cells.
    if (static_cast<int64_t>(slot) == project.loopStart || event->region().intersects(g.headerRect(slot).toAlignedRect()))
      paintHeader(painter, g, dirty, project, slot, slot == selected.slot);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Palette::text, 2));
  painter.drawRect(g.cellRect(selected).adjusted(1, 1, -2, -2));
  if (dropSlot_) {
    painter.setPen(QPen(Palette::accent(project.channels[pressed_->channel].kind), 2, Qt::DashLine));
    painter.drawRect(g.cellRect({*dropSlot_, pressed_->channel}).adjusted(1, 1, -2, -2));
  }
  paintedSlot_ = selected.slot;
  paintedPlayhead_ = vm_.playhead();
  if (paintedPlayhead_ >= 0)
    fillInBands(painter, QRectF(g.tickX(paintedPlayhead_, project.totalTicks()), 0, 2, g.height()).intersected(dirty),
                Palette::withOpacity(Palette::text, 0.85));
}

void StripCanvas::mousePressEvent(QMouseEvent* event) {
  const auto cell = geometry().cellAt(event->position());
  if (!cell) return;
  vm_.selectCell(*cell);
  if (event->button() == Qt::RightButton) {
    if (contextMenu_) contextMenu_(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  pressed_ = cell;
  pressPoint_ = event->position();
}

void StripCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF moved = event->position() - pressPoint_;
  if (!dropSlot_ && std::abs(moved.x()) < dragDistance && std::abs(moved.y()) < dragDistance) return;
  const StripGeometry g = geometry();
  const auto slot = g.slotAt(std::clamp(event->position().x(), 0.0, g.width() - 1));
  if (slot == dropSlot_) return;
  if (dropSlot_) update(g.cellRect({*dropSlot_, pressed_->channel}).toAlignedRect());
  dropSlot_ = slot;
  update(g.cellRect({*dropSlot_, pressed_->channel}).toAlignedRect());
}

void StripCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const auto from = pressed_;
  const auto to = dropSlot_;
  pressed_.reset();
  dropSlot_.reset();
  if (!from || !to) return;
  update(geometry().cellRect({*to, from->channel}).toAlignedRect());
  if (*to != from->slot) vm_.placeCell(*from, *to, event->modifiers().testFlag(Qt::ControlModifier));
}

}  // namespace varkoon
