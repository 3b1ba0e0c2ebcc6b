#pragma once
// Draws the grid canvas in its layers (background, row bands, row lines,
// grid-step, beat and bar lines, ghosts, arpeggio bars, notes with their
// slides and vibrato, bar numbers, playhead). An arpeggio shows as faint
// bars on its other pitches, a slide as a line from the note's start to its
// target row at its end, vibrato as a wavy top edge.
// Only what can touch `dirty` is drawn; the painter is expected to be
// clipped to it, so the pixels inside are the same as a full drawing's.
// `soundingEnds` holds where each edited note stops sounding (see
// SoundingIndex), in the notes' order.
//
//   QPainter painter(this);
//   paintPianoRoll(painter, vm, geometry, event->rect(), index.ends());
#include <QRectF>
#include <cstdint>
#include <span>

class QPainter;

namespace varkoon {

class ProjectViewModel;
struct Note;
struct PianoRollGeometry;

void paintPianoRoll(QPainter& painter, const ProjectViewModel& vm, const PianoRollGeometry& geometry,
                    const QRectF& dirty, std::span<const int64_t> soundingEnds);

// The line of a slide from `note` to the row of `target`.
void paintSlide(QPainter& painter, const PianoRollGeometry& geometry, const Note& note, int64_t target);

}  // namespace varkoon
