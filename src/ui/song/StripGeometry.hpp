#pragma once
// Where everything lies on the sequencer strip, in canvas points: a header
// row of slot numbers over one row per channel, one cell per slot. Shared by
// the painting and the mouse, so what is drawn is what is hit.
//
//   const auto g = StripGeometry::make(vm.project().order.size(), zoom);
//   painter.fillRect(g.cellRect({slot, channel}), Palette::panel);
//   if (const auto cell = g.cellAt(point)) vm.selectCell(*cell);
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "viewmodel/song/SongEditor.hpp"

namespace varkoon {

struct StripGeometry {
  static constexpr double headerHeight = 14;
  static constexpr double rowHeight = 24;
  static constexpr double baseSlotWidth = 88;  // at zoom 1
  static constexpr double minSlotWidth = 40;
  static constexpr size_t channelCount = 4;

  size_t slots = 1;
  double slotWidth = baseSlotWidth;

  static StripGeometry make(size_t slots, double zoom);

  double width() const { return slotWidth * static_cast<double>(slots); }
  double height() const { return headerHeight + rowHeight * static_cast<double>(channelCount); }
  double slotX(size_t slot) const { return slotWidth * static_cast<double>(slot); }
  QRectF columnRect(size_t slot) const { return {slotX(slot), 0, slotWidth, height()}; }
  QRectF headerRect(size_t slot) const { return {slotX(slot), 0, slotWidth, headerHeight}; }
  QRectF rowRect(size_t channel) const;
  QRectF cellRect(Cell cell) const;
  // The slots [first, last) a rectangle touches.
  std::pair<size_t, size_t> slotsIn(const QRectF& rect) const;
  std::optional<Cell> cellAt(QPointF point) const;
  std::optional<size_t> slotAt(double x) const;
  // The x of a song tick, for slots `ticksPerSlot` long.
  double tickX(int64_t tick, int64_t ticksPerSlot) const;
};

}  // namespace varkoon
