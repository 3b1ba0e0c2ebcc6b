#pragma once
// Where everything lies on the piano roll's grid canvas, in canvas points
// (origin top-left, y down): one value shared by the painting and the mouse
// gestures, so what is drawn is exactly what is hit.
//
//   const auto g = PianoRollGeometry::make(vm.project(), vm.selectedChannelIndex(), paneSize, zoom);
//   painter.fillRect(g.noteRect(note), accent);
//   if (const auto hit = g.noteAt(vm.editedNotes(), point)) ...
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <span>

#include "model/NoiseVoiceKind.hpp"
#include "model/Note.hpp"
#include "model/PitchRange.hpp"
#include "model/Project.hpp"

namespace varkoon {

struct PianoRollGeometry {
  static constexpr double keyWidth = 66;
  static constexpr double minCellWidth = 9;
  static constexpr double minBaseWidth = 200;
  static constexpr double melodicRowHeight = 15;
  static constexpr double minDrumRowHeight = 46;
  static constexpr int melodicRowCount = static_cast<int>(pitch_range::highest - pitch_range::lowest + 1);
  static constexpr int drumRowCount = static_cast<int>(noise_voice_kind::allCases.size());
  static constexpr int64_t topPitch = pitch_range::highest;
  static constexpr double maxResizeZone = 7;
  static constexpr double resizeZoneFraction = 0.35;

  bool isNoise = false;
  int drumRows = drumRowCount;  // the noise channel's drum set, a row each
  int64_t totalTicks = 64;
  int64_t gridStep = 1;  // ticks per grid cell, at least 1
  double cellWidth = minCellWidth;  // one tick
  double rowHeight = melodicRowHeight;

  // `pane` is the pane's current width and its last stored height (0 before
  // the pane was first shown); only the drum rows depend on the height.
  static PianoRollGeometry make(const Project& project, size_t selectedChannelIndex, QSizeF pane, double zoom);
  static double cellWidthFor(double paneWidth, int64_t totalTicks, double zoom);
  static double drumRowHeightFor(double paneHeight, int drumRows = drumRowCount);

  int rowCount() const { return isNoise ? drumRows : melodicRowCount; }
  int largestRow() const { return rowCount() - 1; }
  double gridWidth() const { return cellWidth * static_cast<double>(totalTicks); }
  double gridHeight() const { return rowHeight * rowCount(); }

  int64_t rowOfPitch(int64_t pitch) const { return isNoise ? pitch : topPitch - pitch; }
  int64_t pitchOfRow(int64_t row) const { return isNoise ? row : topPitch - row; }
  // Melodic rows of a black key; in the drum layout rows 1 and 3.
  bool isBandRow(int row) const;
  // Rows that carry bar numbers: every C, or the kick row.
  bool isLabelRow(int row) const { return isNoise ? row == 0 : row % 12 == 0; }

  double x(int64_t tick) const { return static_cast<double>(tick) * cellWidth; }
  double rowTop(int64_t row) const { return static_cast<double>(row) * rowHeight; }
  QRectF noteRect(const Note& note) const;
  // The rectangle of every note within the ticks [firstTick, endTick) and
  // the pitches [lowestPitch, highestPitch].
  QRectF noteArea(int64_t firstTick, int64_t endTick, int64_t lowestPitch, int64_t highestPitch) const;

  int64_t rowAt(double y) const;
  int64_t columnAt(double x) const;
  double resizeZone() const;
  bool inResizeZone(const Note& note, QPointF point) const;
  // Rounds a tick to the grid, halves away from zero.
  int64_t snap(int64_t tick) const;

  // The pitch (or drum) a channel's roll opens on: the middle of its notes'
  // range, else C5 on a pulse channel and C4, the bass, on the wave channel.
  static int64_t openingPitch(ChannelKind kind, std::span<const Note> notes);
  // The vertical scroll offset that centres the row of `pitch` in a view
  // `visibleHeight` tall, within the scrollable range.
  double centredOffset(int64_t pitch, double visibleHeight) const;

  // The last note whose full rectangle holds the point (half-open edges),
  // that is the one drawn on top.
  std::optional<Note> noteAt(std::span<const Note> notes, QPointF point) const;
};

// Pitch classes with a two-character name (C#, D#, F#, G#, A#).
bool isBlackKey(int64_t pitch);

}  // namespace varkoon
