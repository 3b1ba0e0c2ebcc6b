/*
 * Brings a note's time, pitch, effects and instrument inside given bounds. fitNote works on its
 * own copy and settles time first, then pitch, either of which can drop the note; effects and
 * instrument are corrected afterwards and never drop it.
 */
#include "model/NoteRules.hpp"

#include <algorithm>

#include "model/PitchRange.hpp"

namespace varkoon {
namespace {

bool fitTime(Note& note, int64_t totalTicks, NoteFit how) {
  const int64_t total = std::max<int64_t>(totalTicks, 1);
  note.start = std::max<int64_t>(note.start, 0);
  if (note.start >= total && how.late == Misfit::drop) return false;
  // In 64 ticks, a note of length 8 at 60 goes back to 56 when moved; otherwise it stays at 60 and
  // is cut to 4.
  if (how.moved) {
    note.length = std::clamp<int64_t>(note.length, 1, total);
    note.start = std::min(note.start, total - note.length);
  } else {
    note.start = std::min(note.start, total - 1);
    note.length = std::clamp<int64_t>(note.length, 1, total - note.start);
  }
  return true;
}

bool fitPitch(Note& note, const NoteBounds& bounds, Misfit misfit) {
  if (bounds.holdsPitch(note.pitch)) return true;
  if (misfit == Misfit::drop) return false;
  // Raising pitch 30 to 36 shifts by 6, so a slide to 40 becomes one to 46.
  shiftPitch(note, std::clamp(note.pitch, bounds.lowestPitch, bounds.highestPitch) - note.pitch);
  return true;
}

}  // namespace

std::optional<Note> fitNote(Note note, const NoteBounds& bounds, NoteFit how) {
  if (!fitTime(note, bounds.totalTicks, how) || !fitPitch(note, bounds, how.pitch)) return std::nullopt;
  // Needed even after the pitch step, which leaves the slide untouched when the pitch already
  // fits.
  clampEffects(note, bounds.kind);
  fitInstrument(note, bounds);
  return note;
}

void shiftPitch(Note& note, int64_t by) {
  note.pitch += by;
  if (note.slide) note.slide = std::clamp(*note.slide + by, pitch_range::lowest, pitch_range::highest);
}

void slideTo(Note& note, std::optional<int64_t> target) {
  note.slide.reset();
  if (!target) return;
  const int64_t reached = std::clamp(*target, pitch_range::lowest, pitch_range::highest);
  // Compared after clamping, so a note at 96 asked to slide to 100 gets no slide.
  if (reached != note.pitch) note.slide = reached;
}

void clampEffects(Note& note, ChannelKind kind) {
  if (!channel_kind::isMelodic(kind)) {
    note.slide.reset();
    note.vibrato = 0;
    note.arp = {0, 0};
    return;
  }
  if (note.slide) note.slide = std::clamp(*note.slide, pitch_range::lowest, pitch_range::highest);
  note.vibrato = std::clamp<int64_t>(note.vibrato, 0, Note::vibratoMax);
  for (auto& step : note.arp) step = std::clamp<int64_t>(step, 0, Note::arpMax);
}

std::optional<Note> playedInPattern(Note note, int64_t patternTicks) {
  if (note.start < 0 || note.start >= patternTicks) return std::nullopt;
  note.length = std::min(std::max<int64_t>(note.length, 1), patternTicks - note.start);
  return note;
}

void fitInstrument(Note& note, const NoteBounds& bounds) {
  // Further instruments count from 1: with two of them 0, 1 and 2 stand, and 3 becomes 0.
  if (note.instrument < 0 || note.instrument > bounds.furtherInstruments) note.instrument = 0;
}

}  // namespace varkoon
