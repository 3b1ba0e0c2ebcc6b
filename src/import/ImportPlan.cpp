/*
 * Turns a read file and the user's settings into one line of grid notes per channel.
 * ImportPlan::of lists the sources, firstSettings proposes a choice among them, and channelLine
 * then carries a channel's source through rounding to the grid, shifting, folding and the mono
 * rule. Along the way it counts what was changed or dropped, for the report. tempoOf is used both
 * for the song's tempo and for reading the effects of melodic notes.
 */
#include "import/ImportPlan.hpp"

#include <algorithm>
#include <cmath>

#include "import/ImportBars.hpp"
#include "import/PlayedNotes.hpp"
#include "model/GeneralMidi.hpp"
#include "model/NoiseVoiceKind.hpp"
#include "model/PitchRange.hpp"
#include "model/Project.hpp"

namespace varkoon::midi_import {

ImportPlan ImportPlan::of(midi_file::MidiFile file) {
  ImportPlan plan{std::move(file), {}};
  // The sources must be read from plan.file, because the parameter has just been moved from.
  plan.sources = sourcesOf(plan.file);
  return plan;
}

ImportSettings ImportPlan::firstSettings() const {
  ImportSettings settings;
  settings.source = firstGuess(sources);
  settings.patternBars = suggestedPatternBars(file.meter);
  for (const ChannelKind k : channel_kind::allCases) {
    const auto c = static_cast<size_t>(k);
    // The shift is worked out after the source is chosen, since it depends on that source's keys.
    if (settings.source[c]) settings.octaveShift[c] = suggestedShift(sources[*settings.source[c]], k);
  }
  return settings;
}

namespace {

// Into the channel's range by whole octaves; says whether it had to move.
bool fold(int64_t& pitch) {
  const int64_t before = pitch;
  pitch = pitch_range::foldedIntoRange(pitch);
  return pitch != before;
}

// The notes a channel takes from its source: with their effects on the
// melodic channels, plain drum hits on the noise channel.
std::vector<PlayedNote> sourceNotes(const ImportPlan& plan, ChannelKind kind, const Source& source) {
  if (channel_kind::isMelodic(kind)) return playedNotes(plan.file, source, tempoOf(plan.file).tempo);
  std::vector<PlayedNote> notes;
  for (const auto& n : notesOf(plan.file, source)) notes.push_back({n, std::nullopt, 0, {0, 0}});
  return notes;
}

void count(EffectCounts& counts, const GridNote& g) {
  counts.arp += g.arp != std::array<int64_t, 2>{0, 0};
  counts.slide += g.slide.has_value();
  counts.vibrato += g.vibrato != 0;
}

std::vector<int64_t> programsOf(const std::vector<GridNote>& notes) {
  std::vector<int64_t> programs;
  // Indexes run from 0 to maxIndex, so a channel holds one more than maxIndex; programs found
  // after that are not listed.
  const auto most = static_cast<size_t>(Instrument::maxIndex) + 1;
  for (const GridNote& g : notes)
    if (programs.size() < most && std::ranges::find(programs, g.program) == programs.end()) programs.push_back(g.program);
  // A single program needs no list: instrumentOf then finds nothing and answers 0, the channel's
  // own sound.
  if (programs.size() < 2) programs.clear();
  return programs;
}

}  // namespace

int64_t ChannelLine::instrumentOf(const GridNote& note) const {
  const auto found = std::ranges::find(programs, note.program);
  return found == programs.end() ? 0 : found - programs.begin();
}

ChannelLine channelLine(const ImportPlan& plan, ChannelKind kind, const ImportSettings& settings) {
  ChannelLine line;
  const auto c = static_cast<size_t>(kind);
  // A channel without a source, or with an index past the list, gets an empty line.
  if (!settings.source[c] || *settings.source[c] >= plan.sources.size()) return line;
  // Notes starting past the longest song are left out, so one note far away
  // cannot make a song of millions of slots.
  const auto slots = static_cast<int64_t>(Project::slotLimit(settings.patternBars));
  const int64_t limit = slots * settings.patternBars * stepsPerBar;
  std::vector<GridNote> notes;
  for (const auto& [n, slide, vibrato, arp] : sourceNotes(plan, kind, plan.sources[*settings.source[c]])) {
    GridNote g{stepOf(n.start, plan.file.ticksPerQuarter), stepOf(n.end, plan.file.ticksPerQuarter), 0,
               general_midi::noteVelocity(n.velocity), slide, vibrato, arp};
    if (g.start >= limit) {
      ++line.pastLongestSong;
      continue;
    }
    // A note whose ends round to the same step, say 7 and 7, still gets one step and ends at 8. As
    // its start lies below the limit, capping the end there cannot empty it.
    g.end = std::min(std::max(g.end, g.start + 1), limit);
    if (channel_kind::isMelodic(kind)) {
      g.pitch = n.key + 12 * static_cast<int64_t>(settings.octaveShift[c]);
      g.program = n.program;
      if (fold(g.pitch)) ++line.folded;
      // The slide is a distance from the note's pitch, so it is limited only after shifting and
      // folding have settled that pitch: the target is clamped to the range and turned back into a
      // distance. A slide that shrinks to zero is dropped before the effects are counted.
      if (g.slide) g.slide = std::clamp(g.pitch + *g.slide, pitch_range::lowest, pitch_range::highest) - g.pitch;
      if (g.slide == 0) g.slide.reset();
    } else {
      g.pitch = noise_voice_kind::rawValue(general_midi::drumOf(n.key));
    }
    if (!line.firstPitch) line.firstPitch = g.pitch;
    count(line.effects, g);
    notes.push_back(g);
  }
  auto mono = monoLine(notes, settings.priority[c]);
  line.notes = std::move(mono.notes);
  line.overlapped = mono.leftOut;
  // Programs are gathered after the mono rule, so one heard only in left-out notes takes up no
  // instrument.
  line.programs = programsOf(line.notes);
  return line;
}

TempoChoice tempoOf(const midi_file::MidiFile& file) {
  TempoChoice choice;
  if (file.tempos.empty()) return choice;
  // 500,000 microseconds per quarter give 120 beats per minute.
  const auto bpm = [](int64_t micros) { return std::llround(60'000'000.0 / static_cast<double>(micros)); };
  const int64_t first = bpm(file.tempos.front().microsPerQuarter);
  choice.tempo = std::clamp(first, Project::tempoMin, Project::tempoMax);
  if (choice.tempo != first) choice.fileTempo = first;
  for (size_t i = 1; i < file.tempos.size(); ++i)
    if (file.tempos[i].microsPerQuarter != file.tempos[i - 1].microsPerQuarter) ++choice.laterChanges;
  return choice;
}

}  // namespace varkoon::midi_import
