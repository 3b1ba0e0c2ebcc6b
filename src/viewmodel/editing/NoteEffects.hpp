#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

// The named arpeggios the note inspector offers; anything else is custom.
struct ArpChord {
  std::string_view name;
  std::array<int64_t, 2> steps;
};
inline constexpr std::array<ArpChord, 5> arpChords{{
    {"OFF", {0, 0}},
    {"MAJOR", {4, 7}},
    {"MINOR", {3, 7}},
    {"OCTAVE", {12, 0}},
    {"FIFTH", {7, 0}},
}};

// The chord a pair of steps is, if it is a named one.
std::optional<ArpChord> chordOf(std::array<int64_t, 2> steps);

// What all of some notes have in common: a value they share, or none when
// they differ (the inspector shows a mixed state). An empty list shares none.
struct SharedEffects {
  std::optional<std::optional<int64_t>> slideOffset;  // target minus pitch; an inner none is no slide
  std::optional<int64_t> vibrato;
  std::optional<std::array<int64_t, 2>> arp;
  std::optional<int64_t> velocity;
  std::optional<int64_t> instrument;
};
SharedEffects sharedEffects(std::span<const Note> notes);

// Each gives the notes changed, in their order, limited to the effects' ranges.
// A slide offset of none or 0 removes the slide.
std::vector<Note> withSlideOffset(std::span<const Note> notes, std::optional<int64_t> semitones);
std::vector<Note> withVibrato(std::span<const Note> notes, int64_t vibrato);
std::vector<Note> withArp(std::span<const Note> notes, std::array<int64_t, 2> steps);
// Each note's velocity moved by `by`; the editing core keeps it in its range.
std::vector<Note> withVelocityShifted(std::span<const Note> notes, int64_t by);
std::vector<Note> withInstrument(std::span<const Note> notes, int64_t instrument);

// Takes the effects and the instrument of each change (found by identity)
// into `into`.
void applyEffects(std::vector<Note>& into, std::span<const Note> changes);

}  // namespace varkoon
