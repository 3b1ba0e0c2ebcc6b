#include "ui/pianoroll/PianoRollPainter.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <span>

#include "model/PitchRange.hpp"
#include "ui/pianoroll/GhostNotes.hpp"
#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/widgets/PaintBands.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// Antialiased edges reach one pixel beyond a shape; the selection outline half a pen more.
constexpr double cullMargin = 2;

struct Canvas {
  QPainter& painter;
  const PianoRollGeometry& g;
  QRectF cull;
  double width;
  double height;
  int64_t firstRowInReach;
  int64_t lastRowInReach;

  bool touches(const QRectF& r) const { return r.intersects(cull); }
  // An integer test before any rectangle is built, so the notes of rows out
  // of reach cost nothing: a note's shapes stay within a pixel of its row.
  bool rowInReach(const Note& note) const {
    const int64_t row = g.rowOfPitch(note.pitch);
    return row >= firstRowInReach && row <= lastRowInReach;
  }

  int firstRow() const { return std::max(0, static_cast<int>(std::floor(cull.top() / g.rowHeight))); }
  int lastRow() const { return std::min(g.largestRow(), static_cast<int>(std::floor(cull.bottom() / g.rowHeight))); }
  // The first multiple of `step` whose line can reach the cull rectangle.
  int64_t firstTick(int64_t step) const {
    const auto tick = static_cast<int64_t>(std::floor(cull.left() / g.cellWidth));
    return std::max<int64_t>(0, (tick / step) * step);
  }
  int64_t endTick() const {
    const auto tick = static_cast<int64_t>(std::floor(cull.right() / g.cellWidth)) + 1;
    return std::min(g.totalTicks, tick);
  }
  // A full-height line cut to the rows in reach, at whole pixels so its edges stay the same.
  QRectF column(double x, double lineWidth) const {
    const double top = std::max(0.0, std::floor(cull.top()));
    const double bottom = std::min(height, std::ceil(cull.bottom()));
    return {x, top, lineWidth, std::max(0.0, bottom - top)};
  }
};

void paintRows(const Canvas& c) {
  for (int r = c.firstRow(); r <= c.lastRow(); ++r)
    if (c.g.isBandRow(r)) c.painter.fillRect(QRectF(0, c.g.rowTop(r), c.width, c.g.rowHeight), Palette::background);
  const QColor line = Palette::withOpacity(Palette::line, 0.4);
  for (int i = std::max(1, c.firstRow()); i <= std::min(c.g.largestRow(), c.lastRow() + 1); ++i)
    c.painter.fillRect(QRectF(0, c.g.rowTop(i), c.width, 1), line);
}

// The grid-step, beat and bar lines run the full height: they are drawn once
// into a one-pixel-high row, in layer order, and that row is stretched over
// the rows in reach: one blend per pixel instead of one per line and
// scanline. The result is within one level per channel of blending the
// layers one after the other (8-bit blends round at each step).
class ColumnLines {
 public:
  explicit ColumnLines(const Canvas& c)
      : left_(std::max(0, static_cast<int>(std::floor(c.cull.left())))),
        right_(std::min(static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.cull.right())))),
        area_(c.column(left_, right_ - left_)),
        row_(std::max(right_ - left_, 1), 1, QImage::Format_ARGB32_Premultiplied) {
    row_.fill(Qt::transparent);
  }

  bool isEmpty() const { return right_ <= left_ || area_.height() <= 0; }

  void fill(QPainter& painter, double x, const QColor& color) const { painter.fillRect(QRectF(x - left_, 0, 1, 1), color); }

  QImage& row() { return row_; }

  void stretch(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF source(0, 0, right_ - left_, 1);
    forEachBand(area_, [&](const QRectF& band) { painter.drawImage(band, row_, source); });
    painter.restore();
  }

 private:
  int left_;
  int right_;
  QRectF area_;
  QImage row_;
};

void paintColumnLines(const Canvas& c, int64_t bars) {
  ColumnLines lines(c);
  if (lines.isEmpty()) return;
  {
    QPainter row(&lines.row());
    row.setRenderHint(QPainter::Antialiasing);
    const auto every = [&](int64_t step, const QColor& color) {
      for (int64_t t = c.firstTick(step); t < c.endTick(); t += step) lines.fill(row, c.g.x(t), color);
    };
    every(c.g.gridStep, Palette::withOpacity(Palette::line, 0.35));
    every(4, Palette::withOpacity(Palette::line, 0.8));
    const QColor barColor = Palette::withOpacity(Palette::textDim, 0.65);
    for (int64_t b = 0; b <= bars; ++b) {
      const QRectF line = c.column(std::min(c.g.x(Project::ticksPerBar * b), c.width - 1), 1);
      if (c.touches(line)) lines.fill(row, line.x(), barColor);
    }
  }
  lines.stretch(c.painter);
}

void paintGhosts(const Canvas& c, const ProjectViewModel& vm) {
  for (const GhostPattern& ghost : ghostPatterns(vm.project(), vm.selectedChannelIndex())) {
    const QColor faint = Palette::withOpacity(Palette::accent(ghost.kind), 0.2);
    for (const Note& note : ghost.notes) {
      if (!c.rowInReach(note)) continue;
      const QRectF r = c.g.noteRect(note).adjusted(0.5, 2, -0.5, -2);
      if (c.touches(r)) c.painter.fillRect(r, faint);
    }
  }
}

// A bright ring with a dark line inside it reads on every accent and on the well.
void paintSelectionRing(QPainter& painter, const QRectF& body) {
  painter.setPen(QPen(Palette::text, 2));
  painter.drawRect(body);
  painter.setPen(QPen(Palette::well, 1));
  painter.drawRect(body.adjusted(1.5, 1.5, -1.5, -1.5));
}

// A note of a further instrument is a shade of the channel's colour, one of
// four in turn, under a stripe of the full colour: the channel's own sound
// is the plain colour.
QColor noteShade(const QColor& accent, int64_t instrument) {
  if (instrument <= 0) return accent;
  return Palette::withOpacity(accent, 0.75 - 0.12 * static_cast<double>((instrument - 1) % 4));
}

// The part of a note after a later note took the channel's voice is silent:
// only its outline is drawn, so the filled part is what is heard. Notes stay
// inside their pattern, so only the edited cell's own notes can cut one
// short: its ends are those of the written-out song.
void paintNotes(const Canvas& c, const ProjectViewModel& vm, std::span<const int64_t> ends) {
  const QColor accent = Palette::accent(vm.selectedChannel().kind);
  const QColor handle = Palette::withOpacity(Palette::background, 0.45);
  const std::vector<Note>& notes = vm.editedNotes();
  c.painter.setBrush(Qt::NoBrush);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& note = notes[i];
    if (!c.rowInReach(note)) continue;
    const QRectF body = c.g.noteRect(note).adjusted(0.5, 1, -0.5, -1);
    if (!c.touches(body)) continue;
    const double silentFrom = std::clamp(c.g.x(ends[i]), body.left(), body.right());
    c.painter.fillRect(QRectF(body.left(), body.top(), silentFrom - body.left(), body.height()),
                       noteShade(accent, note.instrument));
    if (note.instrument > 0) c.painter.fillRect(QRectF(body.left(), body.top(), silentFrom - body.left(), 2), accent);
    if (silentFrom < body.right()) {
      c.painter.setPen(QPen(accent, 1));
      c.painter.drawRect(QRectF(silentFrom, body.top(), body.right() - silentFrom, body.height()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    c.painter.fillRect(QRectF(body.right() - 2, body.top(), 2, body.height()), handle);
    if (vm.selection().contains(note.id)) paintSelectionRing(c.painter, body);
  }
}

// A one-pixel pen drawn pixel by pixel, so a clipped repaint gives the same
// pixels as a full one.
QPen cosmetic(QColor color) {
  QPen pen(color, 1);
  pen.setCosmetic(true);
  return pen;
}

QRectF rowRect(const PianoRollGeometry& g, const Note& note, int64_t pitch) {
  Note at = note;
  at.pitch = pitch;
  return g.noteRect(at);
}

// Effects reach beyond their note's row, so they are culled by their own extent.
void paintArpBars(const Canvas& c, ChannelKind kind, const std::vector<Note>& notes) {
  const QColor faint = Palette::withOpacity(Palette::accent(kind), 0.28);
  for (const Note& note : notes)
    for (const int64_t step : note.arp) {
      if (step == 0) continue;
      const int64_t pitch = note.pitch + step;
      if (pitch > pitch_range::highest) continue;
      const QRectF bar = rowRect(c.g, note, pitch).adjusted(0.5, 3, -0.5, -3);
      if (c.touches(bar)) c.painter.fillRect(bar, faint);
    }
}

void paintWavyTop(QPainter& painter, const QRectF& body, int64_t depth) {
  QPainterPath wave;
  const double amplitude = 0.5 + 0.5 * static_cast<double>(depth);
  wave.moveTo(body.left(), body.top() + amplitude);
  for (double x = body.left(); x <= body.right(); x += 1)
    wave.lineTo(x, body.top() + amplitude + amplitude * std::sin((x - body.left()) * 1.2));
  painter.setPen(cosmetic(Palette::background));
  painter.drawPath(wave);
}

void paintNoteEffects(const Canvas& c, const std::vector<Note>& notes) {
  for (const Note& note : notes) {
    if (note.vibrato != 0 && c.rowInReach(note)) {
      const QRectF body = c.g.noteRect(note).adjusted(0.5, 1, -0.5, -1);
      if (c.touches(body)) paintWavyTop(c.painter, body, note.vibrato);
    }
    if (note.slide && c.touches(c.g.noteRect(note).united(rowRect(c.g, note, *note.slide))))
      paintSlide(c.painter, c.g, note, *note.slide);
  }
}

void paintBarNumbers(const Canvas& c, int64_t bars) {
  const QColor plate = Palette::withOpacity(Palette::well, 0.85);
  c.painter.setFont(pixelFont(9));
  c.painter.setPen(Palette::textDim);
  for (int64_t b = 0; b < bars; ++b) {
    const double x0 = c.g.x(Project::ticksPerBar * b);
    if (!c.touches(QRectF(x0, 0, 16, c.height))) continue;
    for (int r = c.firstRow(); r <= c.lastRow(); ++r) {
      if (!c.g.isLabelRow(r)) continue;
      const double cy = c.g.rowTop(r) + c.g.rowHeight / 2;
      c.painter.fillRect(QRectF(x0 + 1, cy - 6, 13, 12), plate);
      c.painter.drawText(QRectF(x0 + 7.5 - 20, cy - 10, 40, 20), Qt::AlignCenter, QString::number(b + 1));
    }
  }
}

void paintPlayhead(const Canvas& c, int64_t playhead) {
  if (playhead < 0) return;
  fillInBands(c.painter, c.column(c.g.x(playhead), 2), Palette::withOpacity(Palette::text, 0.85));
}

// Where step entry puts the next note: the step it fills, shaded in the
// channel's accent, with a bar at its left edge.
void paintStepCursor(const Canvas& c, const ProjectViewModel& vm) {
  if (!vm.liveInput().stepEntry()) return;
  const int64_t cursor = vm.liveInput().stepCursor();
  const QColor accent = Palette::accent(vm.selectedChannel().kind);
  const double x = c.g.x(cursor);
  const double step = c.g.x(cursor + vm.liveInput().stepLength()) - x;
  if (cursor < vm.project().totalTicks()) fillInBands(c.painter, c.column(x, step), Palette::withOpacity(accent, 0.18));
  fillInBands(c.painter, c.column(x, 2), accent);
}

}  // namespace

void paintPianoRoll(QPainter& painter, const ProjectViewModel& vm, const PianoRollGeometry& geometry,
                    const QRectF& dirty, std::span<const int64_t> soundingEnds) {
  const double width = geometry.gridWidth();
  const double height = geometry.gridHeight();
  const QRectF cull = dirty.adjusted(-cullMargin, -cullMargin, cullMargin, cullMargin);
  const Canvas c{painter, geometry, cull, width, height, geometry.rowAt(cull.top()) - 1, geometry.rowAt(cull.bottom()) + 1};
  const Project& project = vm.project();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  fillInBands(painter, c.column(0, width), Palette::well);
  paintRows(c);
  paintColumnLines(c, project.bars);
  // Beneath the notes, so a note at a bar's start is never hidden.
  paintBarNumbers(c, project.bars);
  paintGhosts(c, vm);
  const bool melodic = channel_kind::isMelodic(vm.selectedChannel().kind);
  if (melodic) paintArpBars(c, vm.selectedChannel().kind, vm.editedNotes());
  paintNotes(c, vm, soundingEnds);
  if (melodic) paintNoteEffects(c, vm.editedNotes());
  paintStepCursor(c, vm);
  paintPlayhead(c, vm.slotPlayhead());
  painter.restore();
}

void paintSlide(QPainter& painter, const PianoRollGeometry& g, const Note& note, int64_t target) {
  const QRectF from = g.noteRect(note);
  const QRectF to = rowRect(g, note, target);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(cosmetic(Palette::text));
  painter.drawLine(QPointF(from.left() + 1, from.center().y()), QPointF(to.right() - 1, to.center().y()));
  painter.fillRect(QRectF(to.right() - 3, to.center().y() - 2, 4, 4), Palette::text);
  painter.restore();
}

}  // namespace varkoon
