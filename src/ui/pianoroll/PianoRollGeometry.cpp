/*
 * Converts between song positions (ticks, pitches, notes) and canvas points, in both directions. A
 * geometry is a plain value built by make() from the project, the selected channel, the pane size
 * and the zoom. The other methods read only its fields, so a change to cell width or row height
 * reaches drawing and hit testing together. Positions are not limited to the grid here, so callers
 * check or clamp the rows and columns they get back.
 */
#include "ui/pianoroll/PianoRollGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ranges>

#include "model/PitchRange.hpp"

namespace varkoon {

bool isBlackKey(int64_t pitch) {
  // In C++ the remainder of a negative number is negative, so 12 is added and the remainder taken
  // again: -1 gives -1, then 11, a valid index.
  const int64_t pitchClass = ((pitch % 12) + 12) % 12;
  return pitch_range::names[static_cast<size_t>(pitchClass)].size() == 2;
}

double PianoRollGeometry::cellWidthFor(double paneWidth, int64_t totalTicks, double zoom) {
  // Zoom multiplies after the minimum is applied: 866 points of pane and 64 ticks give 800 / 64 =
  // 12.5, while 256 ticks give 3.125, raised to 9 before zooming.
  const double base = std::max(paneWidth - keyWidth, minBaseWidth) / static_cast<double>(std::max<int64_t>(totalTicks, 1));
  return std::max(minCellWidth, base) * zoom;
}

double PianoRollGeometry::drumRowHeightFor(double paneHeight, int drumRows) {
  const double share = paneHeight / drumRows;
  // 0 / 0 is NaN, which std::max would pass through because comparing with it is false.
  return std::isnan(share) ? minDrumRowHeight : std::max(share, minDrumRowHeight);
}

PianoRollGeometry PianoRollGeometry::make(const Project& project, size_t selectedChannelIndex, QSizeF pane,
                                          double zoom) {
  const Channel& channel = project.channels.at(selectedChannelIndex);
  const bool noise = channel.kind == ChannelKind::noise;
  const int drumRows = static_cast<int>(channel.drumSet().size());
  return {.isNoise = noise,
          .drumRows = drumRows,
          .totalTicks = project.totalTicks(),
          .gridStep = std::max<int64_t>(grid_division::rawValue(project.grid), 1),
          .cellWidth = cellWidthFor(pane.width(), project.totalTicks(), zoom),
          .rowHeight = noise ? drumRowHeightFor(pane.height(), drumRows) : melodicRowHeight};
}

bool PianoRollGeometry::isBandRow(int row) const {
  return isNoise ? row % 2 == 1 : isBlackKey(pitchOfRow(row));
}

QRectF PianoRollGeometry::noteRect(const Note& note) const {
  return {x(note.start), rowTop(rowOfPitch(note.pitch)), static_cast<double>(std::max<int64_t>(note.length, 1)) * cellWidth,
          rowHeight};
}

QRectF PianoRollGeometry::noteArea(int64_t firstTick, int64_t endTick, int64_t lowestPitch,
                                   int64_t highestPitch) const {
  // Melodic rows count down from the top pitch while drum rows count up, so either pitch may hold
  // the upper row.
  const int64_t top = std::min(rowOfPitch(lowestPitch), rowOfPitch(highestPitch));
  const int64_t bottom = std::max(rowOfPitch(lowestPitch), rowOfPitch(highestPitch));
  return QRectF(QPointF(x(firstTick), rowTop(top)), QPointF(x(endTick), rowTop(bottom + 1)));
}

// Rounding down, not towards zero, puts a point just above the grid in row -1 instead of row 0.
int64_t PianoRollGeometry::rowAt(double y) const { return static_cast<int64_t>(std::floor(y / rowHeight)); }

int64_t PianoRollGeometry::columnAt(double x) const { return static_cast<int64_t>(std::floor(x / cellWidth)); }

double PianoRollGeometry::resizeZone() const { return std::min(maxResizeZone, resizeZoneFraction * cellWidth); }

bool PianoRollGeometry::inResizeZone(const Note& note, QPointF point) const {
  return noteRect(note).right() - point.x() <= resizeZone();
}

int64_t PianoRollGeometry::snap(int64_t tick) const {
  const double step = static_cast<double>(gridStep);
  // With a step of 4, tick 5 gives 1.25 and lands on 4, while tick 6 gives 1.5 and lands on 8.
  return static_cast<int64_t>(std::round(static_cast<double>(tick) / step) * step);
}

std::optional<Note> PianoRollGeometry::noteAt(std::span<const Note> notes, QPointF point) const {
  for (const Note& note : notes | std::views::reverse) {
    const QRectF r = noteRect(note);
    if (r.left() <= point.x() && point.x() < r.right() && r.top() <= point.y() && point.y() < r.bottom())
      return note;
  }
  return std::nullopt;
}

int64_t PianoRollGeometry::openingPitch(ChannelKind kind, std::span<const Note> notes) {
  if (notes.empty()) {
    if (kind == ChannelKind::noise) return 0;
    return kind == ChannelKind::wave ? 60 : 72;
  }
  // The minimum and maximum need at least one note, hence the early return above. Pitches 60 and
  // 67 open on 63.
  const auto [lowest, highest] = std::ranges::minmax(notes | std::views::transform(&Note::pitch));
  return std::midpoint(lowest, highest);
}

double PianoRollGeometry::centredOffset(int64_t pitch, double visibleHeight) const {
  const double middle = rowTop(rowOfPitch(pitch)) + rowHeight / 2;
  // The inner maximum keeps the upper bound from falling below 0 when the whole grid fits, as
  // std::clamp requires ordered bounds.
  return std::clamp(middle - visibleHeight / 2, 0.0, std::max(0.0, gridHeight() - visibleHeight));
}

}  // namespace varkoon
