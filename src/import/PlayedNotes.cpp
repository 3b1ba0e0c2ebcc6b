#include "import/PlayedNotes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "import/ImportGrid.hpp"
#include "model/MidiEffects.hpp"
#include "model/Note.hpp"

namespace varkoon::midi_import {
namespace {

using midi_file::MidiNote;
using midi_file::PitchBend;
using Arp = std::array<int64_t, 2>;

bool onGrid(int64_t tick, int ticksPerQuarter) { return tick * stepsPerQuarter % ticksPerQuarter == 0; }

bool isArpOffset(int64_t offset) { return offset >= 0 && offset <= Note::arpMax; }

// The arpeggio a note's first three steps play: two keys alternating, or
// three in turn; none for keys no arpeggio plays.
std::optional<Arp> cycleOf(int first, int second, int third) {
  const int64_t a = second - first, b = third - first;
  if (!isArpOffset(a) || !isArpOffset(b)) return std::nullopt;
  if (b == 0) return a != 0 ? std::optional<Arp>(Arp{a, 0}) : std::nullopt;
  return Arp{a, b};
}

int64_t offsetAt(const Arp& arp, size_t step) {
  const std::array<int64_t, 3> offsets{0, arp[0], arp[1]};
  return offsets[step % (arp[1] != 0 ? 3 : 2)];
}

// One track's notes of a source, each arpeggio's steps taken together.
class Arpeggios {
 public:
  // `notes` in the order they start.
  Arpeggios(const std::vector<MidiNote>& notes, double ticksPerSecond, int ticksPerQuarter)
      : notes_(notes), used_(notes.size()), ticksPerSecond_(ticksPerSecond), ticksPerQuarter_(ticksPerQuarter) {}

  std::vector<PlayedNote> played() {
    std::vector<PlayedNote> out;
    for (size_t i = 0; i < notes_.size(); ++i) {
      if (used_[i]) continue;
      PlayedNote p{notes_[i], std::nullopt, 0, {0, 0}};
      if (const auto steps = stepsFrom(i)) {
        for (const size_t s : steps->first) used_[s] = true;
        p.note.end = notes_[steps->first.back()].end;
        p.arp = steps->second;
      }
      out.push_back(p);
    }
    return out;
  }

 private:
  // The unused note starting at `tick` that can be step `step` of the
  // arpeggio from `first`.
  std::optional<size_t> stepAt(const MidiNote& first, int64_t tick, size_t step, const std::optional<Arp>& arp) const {
    const auto from = std::lower_bound(notes_.begin(), notes_.end(), tick, [](const MidiNote& n, int64_t t) { return n.start < t; });
    for (auto it = from; it != notes_.end() && it->start == tick; ++it) {
      const auto i = static_cast<size_t>(it - notes_.begin());
      const int64_t offset = it->key - first.key;
      if (!used_[i] && it->channel == first.channel && it->velocity == first.velocity &&
          (arp ? offset == offsetAt(*arp, step) : isArpOffset(offset)))
        return i;
    }
    return std::nullopt;
  }

  // Each step lasts exactly until the next begins; the last ends on the grid
  // no later than its own step would.
  std::optional<std::pair<std::vector<size_t>, Arp>> stepsFrom(size_t firstIndex) const {
    const MidiNote& first = notes_[firstIndex];
    if (!onGrid(first.start, ticksPerQuarter_)) return std::nullopt;
    std::vector<size_t> steps{firstIndex};
    std::optional<Arp> arp;
    for (size_t k = 1;; ++k) {
      const int64_t boundary = midi_effects::arpStepTick(first.start, static_cast<int64_t>(k), ticksPerSecond_);
      const MidiNote& last = notes_[steps.back()];
      const auto next = last.end == boundary ? stepAt(first, boundary, k, arp) : std::nullopt;
      if (!next) {
        if (!arp || last.end > boundary || !onGrid(last.end, ticksPerQuarter_)) return std::nullopt;
        return std::pair{std::move(steps), *arp};
      }
      steps.push_back(*next);
      if (k == 2 && !(arp = cycleOf(first.key, notes_[steps[1]].key, notes_[steps[2]].key))) return std::nullopt;
    }
  }

  const std::vector<MidiNote>& notes_;
  std::vector<bool> used_;
  double ticksPerSecond_;
  int ticksPerQuarter_;
};

// The slide of a note whose bends on its channel, from its start to its end,
// are exactly the ramp of one.
std::optional<int64_t> slideOf(const MidiNote& note, const std::vector<PitchBend>& bends) {
  const auto from = std::upper_bound(bends.begin(), bends.end(), note.start, [](int64_t t, const PitchBend& b) { return t < b.tick; });
  const auto to = std::lower_bound(from, bends.end(), note.end, [](const PitchBend& b, int64_t t) { return b.tick < t; });
  std::vector<PitchBend> own;
  std::copy_if(from, to, std::back_inserter(own), [&](const PitchBend& b) { return b.channel == note.channel; });
  const int64_t duration = note.end - note.start;
  if (own.empty() || static_cast<int64_t>(own.size()) != (duration - 1) / midi_effects::bendEvery) return std::nullopt;
  // The last bend short of the range's ends tells the slide; the rest must agree.
  const auto told = std::find_if(own.rbegin(), own.rend(), [](const PitchBend& b) { return b.value > 0 && b.value < midi_effects::bendHighest; });
  if (told == own.rend()) return std::nullopt;
  const double semitones = static_cast<double>(told->value - midi_effects::bendCentre) * midi_effects::bendRange /
                           (midi_effects::bendCentre - 1) * static_cast<double>(duration) / static_cast<double>(told->tick - note.start);
  // No slide goes further than from one end of the keys to the other.
  if (!(std::abs(semitones) < 128)) return std::nullopt;
  const int64_t slide = std::llround(semitones);
  if (slide == 0) return std::nullopt;
  for (size_t i = 0; i < own.size(); ++i) {
    const int64_t elapsed = static_cast<int64_t>(i + 1) * midi_effects::bendEvery;
    if (own[i].tick != note.start + elapsed || own[i].value != midi_effects::slideBend(slide, elapsed, duration)) return std::nullopt;
  }
  return slide;
}

}  // namespace

std::vector<PlayedNote> playedNotes(const midi_file::MidiFile& file, const Source& source, int64_t tempo) {
  const double ticksPerSecond = midi_effects::ticksPerSecond(file.ticksPerQuarter, tempo);
  std::vector<PlayedNote> out;
  for (size_t t = 0; t < file.tracks.size(); ++t) {
    const auto& track = file.tracks[t];
    std::vector<MidiNote> notes;
    std::copy_if(track.notes.begin(), track.notes.end(), std::back_inserter(notes), [&](const MidiNote& n) { return source.includes(t, n); });
    const auto earlier = static_cast<std::ptrdiff_t>(out.size());
    for (PlayedNote& p : Arpeggios(notes, ticksPerSecond, file.ticksPerQuarter).played()) {
      p.slide = slideOf(p.note, track.bends);
      p.vibrato = midi_effects::vibratoOf(p.note.modulation);
      out.push_back(p);
    }
    // Each track's notes are in order already: merged, of equal starts the earlier track's first.
    std::inplace_merge(out.begin(), out.begin() + earlier, out.end(),
                       [](const PlayedNote& a, const PlayedNote& b) { return a.note.start < b.note.start; });
  }
  return out;
}

}  // namespace varkoon::midi_import
