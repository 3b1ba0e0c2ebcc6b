/*
 * Assembles the song from the channel lines and reports what became of the notes. buildSong gets
 * each line from channelLine, cuts it into one window per slot, and lets fillSlots turn the
 * windows into shared patterns until the note limit is met. The counts of kept and left-out notes
 * are taken last, because only then is the song's real length known. The remaining functions put
 * the report into words.
 */
#include "import/ImportedSong.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace varkoon::midi_import {
namespace {

using Key = std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>>;

Key keyOf(const std::vector<Note>& notes) {
  Key key;
  for (const Note& n : notes)
    key.emplace_back(n.start, n.pitch, n.length, n.velocity, n.slide.value_or(-1), n.vibrato, n.arp[0], n.arp[1],
                     n.instrument);
  // Sorting makes the key independent of the order of the notes, so windows that hold the same
  // notes match.
  std::sort(key.begin(), key.end());
  return key;
}

// The pitch a note's slide has reached at `tick`.
int64_t pitchAt(const GridNote& g, int64_t tick) {
  if (!g.slide) return g.pitch;
  // A note at pitch 60 with a slide of 12 over 24 steps has reached 60 + 12 * 16 / 24 = 68 at step
  // 16.
  return g.pitch + static_cast<int64_t>(std::lround(static_cast<double>(*g.slide * (tick - g.start)) / static_cast<double>(g.end - g.start)));
}

// The part of a note from `from` to `to`; a slide cut by a pattern's end
// goes on in the next part from where it had reached.
Note partOf(const GridNote& g, int64_t from, int64_t to) {
  Note note;
  note.pitch = pitchAt(g, from);
  note.length = to - from;
  note.velocity = g.velocity;
  // GridNote holds a slide as a distance, Note as the pitch it arrives at. Cut at step 16, the
  // note above becomes 60 sliding to 68, then 68 sliding to 72. A part whose ends round to the
  // same pitch has no slide.
  if (const int64_t target = pitchAt(g, to); target != note.pitch) note.slide = target;
  note.vibrato = g.vibrato;
  note.arp = g.arp;
  return note;
}

// Each slot's window of the line, relative to the slot's start.
std::vector<std::vector<Note>> windows(const ChannelLine& line, int64_t length, size_t slots) {
  std::vector<std::vector<Note>> cut(slots);
  for (const GridNote& g : line.notes)
    for (int64_t from = g.start; from < g.end;) {
      const int64_t slot = from / length;
      // With patterns of 64 steps, a note from 60 to 70 gives 4 steps at position 60 of slot 0 and
      // 6 steps at position 0 of slot 1. The slot indexes the result unchecked, so `slots` must
      // reach the end of the latest note.
      const int64_t to = std::min(g.end, (slot + 1) * length);
      Note note = partOf(g, from, to);
      note.start = from - slot * length;
      note.instrument = line.instrumentOf(g);
      cut[static_cast<size_t>(slot)].push_back(note);
      from = to;
    }
  return cut;
}

// Slot after slot, each channel's window becomes a pattern, or names an
// equal one already made; the song ends before the slot whose new patterns
// would take it past the note limit (as the reader counts: every note of
// every pattern).
void fillSlots(const std::array<std::vector<std::vector<Note>>, 4>& cuts, Imported& result) {
  ImportedSong& song = result.song;
  std::array<std::map<Key, int64_t>, 4> known;
  size_t notes = 0;
  for (size_t s = 0; s < cuts[0].size(); ++s) {
    std::array<std::optional<Key>, 4> keys;
    size_t adding = 0;
    for (size_t c = 0; c < 4; ++c) {
      if (cuts[c][s].empty()) continue;
      keys[c] = keyOf(cuts[c][s]);
      // Only windows not seen before on this channel add to the total, as a repeated pattern is
      // stored once.
      if (!known[c].contains(*keys[c])) adding += cuts[c][s].size();
    }
    // The check comes before anything of the slot is stored, so a slot enters the song with all
    // its channels or not at all.
    if (!Project::holdsNoteCount(notes + adding)) {
      result.report.full = true;
      return;
    }
    notes += adding;
    auto& slot = song.order.emplace_back();
    for (size_t c = 0; c < 4; ++c) {
      if (!keys[c]) continue;
      // The next free pattern index is offered with the key; if the key is known, the index stored
      // earlier is used instead and no pattern is added.
      const auto [it, added] = known[c].try_emplace(std::move(*keys[c]), static_cast<int64_t>(song.patterns[c].size()));
      if (added) song.patterns[c].push_back(cuts[c][s]);
      slot[c] = it->second;
    }
  }
}

}  // namespace

Imported buildSong(const ImportPlan& plan, const ImportSettings& settings) {
  Imported result;
  ImportedSong& song = result.song;
  // A length the project does not offer falls back to 4 bars.
  song.patternBars = Project::isBarOption(settings.patternBars) ? settings.patternBars : 4;
  const int64_t length = song.patternBars * stepsPerBar;
  song.tempo = (result.report.tempo = tempoOf(plan.file)).tempo;
  result.report.bars = {plan.file.meter, plan.file.meterChanges, song.patternBars};
  std::array<ChannelLine, 4> lines;
  int64_t end = 0;
  for (const ChannelKind k : channel_kind::allCases) {
    const auto c = static_cast<size_t>(k);
    lines[c] = channelLine(plan, k, settings);
    result.report.folded[c] = lines[c].folded;
    result.report.overlapped[c] = lines[c].overlapped;
    result.report.effects[c] = lines[c].effects;
    result.report.firstPitch[c] = lines[c].firstPitch;
    if (!lines[c].notes.empty()) end = std::max(end, lines[c].notes.back().end);
  }
  // Rounds up to whole slots: an end at 64 with length 64 needs one, an end at 65 needs two. A
  // song without notes still gets one empty slot.
  const auto slots = static_cast<size_t>(std::max<int64_t>((end + length - 1) / length, 1));
  std::array<std::vector<std::vector<Note>>, 4> cuts;
  for (size_t c = 0; c < 4; ++c) {
    cuts[c] = windows(lines[c], length, slots);
    song.programs[c] = lines[c].programs;
  }
  fillSlots(cuts, result);
  // fillSlots may have stopped early, so the end is measured from the slots actually made.
  const auto songEnd = static_cast<int64_t>(song.order.size()) * length;
  for (size_t c = 0; c < 4; ++c) {
    const auto& line = lines[c].notes;
    // The search relies on the notes being in order of start. A note that starts before the end
    // counts as kept even if its later part was cut off.
    const auto kept = std::partition_point(line.begin(), line.end(), [&](const GridNote& n) { return n.start < songEnd; });
    result.report.notes[c] = kept - line.begin();
    result.report.leftOut[c] = (line.end() - kept) + lines[c].pastLongestSong;
    result.report.patterns += static_cast<int64_t>(song.patterns[c].size());
  }
  result.report.slots = static_cast<int64_t>(song.order.size());
  if (plan.file.loopStart) {
    // The loop begins with the slot that contains the marker: step 130 with length 64 gives slot
    // 2. A marker past the song's end leaves the loop at slot 0.
    const int64_t slot = stepOf(*plan.file.loopStart, plan.file.ticksPerQuarter) / length;
    if (slot < result.report.slots) song.loopStart = slot;
  }
  return result;
}

std::vector<std::string> leftOutReasons(const ImportReport& report, const midi_file::MidiFile& file) {
  std::vector<std::string> reasons;
  const std::string limit = "a song holds at most " + std::to_string(Project::noteLimit) + " notes";
  if (report.full) reasons.push_back("the song ends after slot " + std::to_string(report.slots) + ": " + limit);
  // These notes were dropped while the file was read, so they are counted apart from those lost
  // when the song filled up.
  if (file.notesLeftOut > 0)
    reasons.push_back(std::to_string(file.notesLeftOut) + " of the file's notes not read: " + limit + " and " +
                      std::to_string(Project::maxSongBars) + " bars");
  return reasons;
}

std::string effectsReadBack(const EffectCounts& effects) {
  std::vector<std::string> parts;
  for (const auto& [count, name] : {std::pair{effects.arp, "arpeggio"}, {effects.slide, "slide"}, {effects.vibrato, "vibrato"}})
    if (count > 0) parts.push_back(std::to_string(count) + " " + name + (count == 1 ? "" : "s"));
  if (parts.empty()) return "";
  std::string text = parts.front();
  for (size_t i = 1; i < parts.size(); ++i) text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text + " read back";
}

}  // namespace varkoon::midi_import
