/*
 * Draws the visible key rows and turns a left press on one into an audition. The geometry is
 * fetched from the owner's callback at each use, so painting and hit testing follow the current
 * zoom and layout with no copy to go stale. Two observers limit repainting: a sounding change
 * updates single rows, while a project or channel change updates the whole column, and only if the
 * drum names differ.
 */
#include "ui/pianoroll/KeyColumn.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "model/PitchRange.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr double melodicLabelInset = 6;
constexpr double drumLabelInset = 8;

// Lies inside the row's own last point, so the row below, painted next, does not cover it.
void fillBottomLine(QPainter& painter, const QRectF& row, const QColor& color) {
  painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), color);
}

}  // namespace

KeyColumn::KeyColumn(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent)
    : QWidget(parent), vm_(vm), geometry_(std::move(geometry)) {
  observe(*this, {&vm.liveInput().sounding().changed()}, [this] { soundingChanged(); });
  observe(*this, {&vm.changed().project, &vm.changed().selectedChannelIndex}, [this] { drumsChanged(); });
  drumsChanged();
}

// The drum rows carry the drums' names: a rename repaints them, a note edit
// does not.
void KeyColumn::drumsChanged() {
  // Stays empty on a melodic channel, so moving between it and a noise channel that has drums
  // counts as a change.
  std::vector<std::string> names;
  if (vm_.selectedChannel().kind == ChannelKind::noise)
    for (const DrumSound& drum : vm_.selectedChannel().drumSet()) names.push_back(drum.name);
  if (names == shownDrums_) return;
  shownDrums_ = std::move(names);
  update();
}

void KeyColumn::soundingChanged() {
  const PianoRollGeometry g = geometry_();
  for (const int64_t pitch : vm_.liveInput().sounding().lastChanged()) {
    // A pitch may have no row in the current layout; the range check drops it before the row is
    // narrowed to int.
    const int64_t row = g.rowOfPitch(pitch);
    if (row >= 0 && row <= g.largestRow()) update(keyRow(static_cast<int>(row)).toAlignedRect());
  }
}

QRectF KeyColumn::keyRow(int row) const {
  const PianoRollGeometry g = geometry_();
  return {0, g.rowTop(row), PianoRollGeometry::keyWidth, g.rowHeight};
}

void KeyColumn::paintEvent(QPaintEvent* event) {
  const PianoRollGeometry g = geometry_();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Widened by a point each way so neighbours sharing an antialiased edge are redrawn too: with
  // rows 16 high, a dirty span of 32 to 48 becomes 31 to 49 and paints rows 1 to 3.
  const QRectF dirty = QRectF(event->rect()).adjusted(0, -1, 0, 1);
  const int first = std::max(0, static_cast<int>(std::floor(dirty.top() / g.rowHeight)));
  const int last = std::min(g.largestRow(), static_cast<int>(std::floor(dirty.bottom() / g.rowHeight)));
  for (int row = first; row <= last; ++row) {
    if (g.isNoise) {
      paintDrumRow(painter, row, keyRow(row));
    } else {
      paintMelodicRow(painter, row, keyRow(row));
    }
  }
  // Comes last because the rows fill the full width and would cover it.
  painter.fillRect(QRectF(PianoRollGeometry::keyWidth - 1, 0, 1, g.gridHeight()), Palette::line);
}

void KeyColumn::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const PianoRollGeometry g = geometry_();
  const int64_t row = g.rowAt(event->position().y());
  if (row < 0 || row > g.largestRow()) return;
  // Remembers that this press began an audition, so a release after a press outside the rows ends
  // nothing.
  sounding_ = true;
  vm_.audition(g.pitchOfRow(row));
}

void KeyColumn::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !sounding_) return;
  sounding_ = false;
  vm_.endAudition();
}

void KeyColumn::paintMelodicRow(QPainter& painter, int row, const QRectF& rect) const {
  // Row 0 is the top pitch and each row down is a semitone lower. The remainder by 12 is 0 for C
  // and 5 for F: pitch 65 gives 5.
  const int64_t pitch = PianoRollGeometry::topPitch - row;
  const int64_t pitchClass = pitch % 12;
  const bool black = isBlackKey(pitch);
  const bool sounding = vm_.liveInput().sounding().isSounding(pitch);
  painter.fillRect(rect, sounding ? Palette::accent(vm_.selectedChannel().kind) : black ? Palette::well : Palette::panel);
  const bool isC = pitchClass == 0;
  if (isC || (pitchClass == 5 && !black)) {
    const QColor label = sounding ? Palette::well : isC ? Palette::text : Palette::textDim;
    drawPixelLabel(painter, rect.adjusted(0, 0, -melodicLabelInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(pitch_range::name(pitch)), 9, label);
  }
  // C is the lowest key of its octave, so the full-strength line beneath it marks the octave
  // boundary.
  fillBottomLine(painter, rect, isC ? Palette::line : Palette::withOpacity(Palette::line, 0.35));
}

void KeyColumn::paintDrumRow(QPainter& painter, int row, const QRectF& rect) const {
  // In the drum layout the row number serves directly as the sounding pitch and as the index into
  // the drum set.
  const bool sounding = vm_.liveInput().sounding().isSounding(row);
  painter.fillRect(rect, sounding ? Palette::accent(ChannelKind::noise) : Palette::panel);
  const auto& drums = vm_.selectedChannel().drumSet();
  // A row past the end of the set still gets its background and line, just no name.
  if (row >= 0 && static_cast<size_t>(row) < drums.size()) {
    drawPixelLabel(painter, rect.adjusted(drumLabelInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(drums[static_cast<size_t>(row)].name), 10,
                   sounding ? Palette::well : Palette::text);
  }
  fillBottomLine(painter, rect, Palette::line);
}

}  // namespace varkoon
