/*
 * Maps notes to bars, and points back to notes and velocities. Drawing and hit testing take their
 * horizontal extent from the same column, and barRect and velocityAt use the same padded range, so
 * they undo each other.
 */
#include "ui/pianoroll/VelocityLaneGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "viewmodel/editing/NoteEditor.hpp"

namespace varkoon {
namespace {

constexpr double silentHeight = 1;

}  // namespace

QRectF VelocityLaneGeometry::column(const Note& note) const {
  // A length below one tick counts as one. The point taken off leaves a gap before a note that
  // follows directly, unless the minimum width applies.
  const double noteWidth = roll.x(note.start + std::max<int64_t>(note.length, 1)) - roll.x(note.start);
  return {x(note.start), 0, std::clamp(noteWidth - 1, minBarWidth, maxBarWidth), height};
}

QRectF VelocityLaneGeometry::barRect(const Note& note) const {
  const double range = height - 2 * padding;
  const double velocity = static_cast<double>(std::clamp<int64_t>(note.velocity, 0, Note::velocityMax));
  const double barHeight = std::max(silentHeight, range * velocity / Note::velocityMax);
  const QRectF strip = column(note);
  return {strip.left(), height - padding - barHeight, strip.width(), barHeight};
}

int64_t VelocityLaneGeometry::velocityAt(double y) const {
  const double range = height - 2 * padding;
  // At height 44 the range is 34, so velocity 6 of 15 has its top at 25.4, and 25.4 gives 6 again.
  // Points in the padding or beyond the lane clamp to the nearest limit.
  const double velocity = std::round((height - padding - y) / range * Note::velocityMax);
  return static_cast<int64_t>(std::clamp(velocity, 0.0, static_cast<double>(Note::velocityMax)));
}

std::optional<Note> VelocityLaneGeometry::noteAt(std::span<const Note> notes, QPointF point) const {
  for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
    const QRectF strip = column(*note);
    if (point.x() >= strip.left() && point.x() < strip.right() && point.y() >= 0 && point.y() < height) return *note;
  }
  return std::nullopt;
}

QRectF VelocityLaneGeometry::area(int64_t firstTick, int64_t endTick) const {
  // A bar is at least minBarWidth wide, so a short note's reaches past its end.
  return {x(firstTick), 0, roll.x(endTick) - roll.x(firstTick) + minBarWidth, height};
}

}  // namespace varkoon
