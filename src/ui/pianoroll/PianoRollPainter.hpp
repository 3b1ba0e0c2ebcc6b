#pragma once
// Draws the grid canvas in its ten layers (background, row bands, row lines,
// grid-step, beat and bar lines, ghosts, notes, bar numbers, playhead).
// Only what can touch `dirty` is drawn; the painter is expected to be
// clipped to it, so the pixels inside are the same as a full drawing's.
//
//   QPainter painter(this);
//   paintPianoRoll(painter, vm, geometry, event->rect());
#include <QRectF>

class QPainter;

namespace varkoon {

class ProjectViewModel;
struct PianoRollGeometry;

void paintPianoRoll(QPainter& painter, const ProjectViewModel& vm, const PianoRollGeometry& geometry,
                    const QRectF& dirty);

}  // namespace varkoon
