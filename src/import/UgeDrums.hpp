#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/DrumSound.hpp"
#include "model/UgeSong.hpp"

namespace varkoon::uge {

// The noise channel's drum set, built as the notes are met: each drum sound
// becomes one row. A noise instrument at a note sounds with the instrument's
// width, the note's clock, a decay as long as its envelope takes to fall from
// its initial volume to silence (a held or rising envelope: the longest
// decay) and the length register's time when that stops the sound sooner;
// its name is the instrument's without the " level N" an export adds, or
// "DRUM n" after its number when it has none. Instruments that differ only
// in volume and pace (the levels of one sound) make one drum, its envelope
// from the loudest. When 15 rows are taken, a further sound plays the row of
// the same width with the nearest note.
class DrumRows {
 public:
  // The row a noise note plays, in the order met: `instrument` (null when
  // the cell names none) with its `number`, at `note`.
  int64_t rowOf(const Instrument* instrument, int32_t number, int32_t note);

  // Notes whose sound found no row of its own.
  int64_t shared() const { return shared_; }

  struct Set {
    std::vector<DrumSound> drums;  // empty: the default set
    std::vector<int64_t> rowOf;    // the set's row for each row met
  };
  // The rows in the order of the bank's instruments and then their notes, as
  // the tracker lists them (an export's drums come back in their order); or
  // the default set's rows when every row is a default drum as an export
  // writes it (its name, width and note), so that such a song keeps the
  // default drums exactly.
  Set set() const;

 private:
  using Key = std::tuple<std::string, int32_t, int32_t, bool, bool, int32_t>;

  int64_t nearestRow(bool shortWidth, int32_t note) const;
  std::vector<int64_t> defaultRows() const;

  std::map<Key, int64_t> rows_;
  std::vector<DrumSound> drums_;
  std::vector<int32_t> numbers_;  // of each row's instrument
  std::vector<int32_t> notes_;    // of each row
  std::vector<int32_t> volumes_;  // the initial volume each row's sound is from
  int64_t shared_ = 0;
};

}  // namespace varkoon::uge
