#pragma once
// Where the velocity lane under the piano roll draws each note's bar, in the
// lane's points (origin top-left, y down; the key column's width first, then
// the grid as scrolled): one value shared by the painting and the drag, so
// the bar drawn is the bar grabbed.
//
//   const VelocityLaneGeometry g{roll.layout(), scrolled, lane.height()};
//   painter.fillRect(g.barRect(note), accent);
//   if (const auto hit = g.noteAt(vm.editedNotes(), point)) edit(hit, g.velocityAt(point.y()));
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <span>

#include "model/Note.hpp"
#include "ui/pianoroll/PianoRollGeometry.hpp"

namespace varkoon {

struct VelocityLaneGeometry {
  static constexpr double laneHeight = 44;
  static constexpr double padding = 5;  // above the loudest bar and below the silent one
  static constexpr double maxBarWidth = 8;
  static constexpr double minBarWidth = 3;

  PianoRollGeometry roll;
  double scrolled = 0;  // the roll's horizontal scroll
  double height = laneHeight;

  double x(int64_t tick) const { return PianoRollGeometry::keyWidth + roll.x(tick) - scrolled; }
  // The strip the note's bar stands in, the lane's whole height: where a
  // press grabs it.
  QRectF column(const Note& note) const;
  // A silent note keeps a sliver at the floor, so it can still be seen.
  QRectF barRect(const Note& note) const;
  // The velocity whose bar top lies nearest `y`, within 0 to the loudest.
  int64_t velocityAt(double y) const;
  // The last note whose column holds the point, that is the one drawn on top.
  std::optional<Note> noteAt(std::span<const Note> notes, QPointF point) const;
  // Where the bars of notes within the ticks [firstTick, endTick) lie.
  QRectF area(int64_t firstTick, int64_t endTick) const;
};

}  // namespace varkoon
