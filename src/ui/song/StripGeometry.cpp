/*
 * Converts slots, channels and ticks to canvas positions, and points back to cells, from nothing
 * but a slot count and a slot width.
 */
#include "ui/song/StripGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace varkoon {

StripGeometry StripGeometry::make(size_t slots, double zoom) {
  // At least one slot is kept, so `slots - 1` in slotAt() cannot wrap around. At zoom 0.25 the
  // width would be 22 and is held at 40.
  return {.slots = std::max<size_t>(slots, 1), .slotWidth = std::max(baseSlotWidth * zoom, minSlotWidth)};
}

QRectF StripGeometry::rowRect(size_t channel) const {
  return {0, headerHeight + rowHeight * static_cast<double>(channel), width(), rowHeight};
}

QRectF StripGeometry::cellRect(Cell cell) const {
  return {slotX(cell.slot), headerHeight + rowHeight * static_cast<double>(cell.channel), slotWidth, rowHeight};
}

std::pair<size_t, size_t> StripGeometry::slotsIn(const QRectF& rect) const {
  const auto first = static_cast<size_t>(std::clamp(std::floor(rect.left() / slotWidth), 0.0, double(slots)));
  // Rounding up makes the end exclusive: at width 88, a rectangle from 100 to 200 gives [1, 3),
  // slots 1 and 2.
  const auto last = static_cast<size_t>(std::clamp(std::ceil(rect.right() / slotWidth), 0.0, double(slots)));
  return {first, std::max(first, last)};
}

std::optional<size_t> StripGeometry::slotAt(double x) const {
  if (x < 0 || x >= width()) return std::nullopt;
  // The division may round up to `slots` just inside the right edge, hence the cap.
  return std::min(static_cast<size_t>(x / slotWidth), slots - 1);
}

std::optional<Cell> StripGeometry::cellAt(QPointF point) const {
  const auto slot = slotAt(point.x());
  const double y = point.y() - headerHeight;
  if (!slot || y < 0 || y >= rowHeight * static_cast<double>(channelCount)) return std::nullopt;
  return Cell{*slot, std::min(static_cast<size_t>(y / rowHeight), channelCount - 1)};
}

double StripGeometry::tickX(int64_t tick, int64_t ticksPerSlot) const {
  return static_cast<double>(tick) * slotWidth / static_cast<double>(std::max<int64_t>(ticksPerSlot, 1));
}

}  // namespace varkoon
