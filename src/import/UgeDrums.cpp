/*
 * Collects noise notes into drum rows, numbered in the order their sounds are met. A map leads
 * from a sound's key to its row, and parallel vectors hold each row's drum, instrument number,
 * note and volume. Every noise note has to pass through rowOf before set is called, as a louder
 * level met late still replaces its row's drum. set then fixes the final order, and rows stored
 * earlier must be translated through its rowOf table.
 */
#include "import/UgeDrums.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "model/PrintableText.hpp"

namespace varkoon::uge {
namespace {

// The name without an export's level, made fit for a drum row.
std::string baseName(std::string name) {
  constexpr std::string_view level = " level ";
  const auto at = name.rfind(level);
  // "KICK level 12" becomes "KICK"; a name with nothing, or with a non-digit, after its last "
  // level " stays whole.
  if (at != std::string::npos && at + level.size() < name.size() &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + level.size()), name.end(),
                  [](char c) { return c >= '0' && c <= '9'; }))
    name.resize(at);
  return cutAtCharacter(trimmedText(printableText(name)), DrumSound::maxNameLength);
}

std::string nameOf(const Instrument& instrument, int32_t number) {
  std::string name = baseName(instrument.name);
  return name.empty() ? "DRUM " + std::to_string(number) : name;
}

DrumSound drumOf(const Instrument& instrument, int32_t number, int32_t note) {
  DrumSound drum;
  drum.name = nameOf(instrument, number);
  drum.shortWidth = instrument.noiseWidth == 1;
  drum.clock = drum.clockEnd = noiseClockOf(note);
  drum.level = 1;
  const bool falls = instrument.envelopePace > 0 && !instrument.envelopeUp;
  const double steps = std::clamp<int32_t>(instrument.initialVolume, 1, static_cast<int32_t>(maxVolume));
  drum.decay = falls ? envelopeSeconds(instrument.envelopePace, steps) : DrumSound::decayRange.high;
  const double length = lengthSeconds(instrument.length);
  if (instrument.lengthOn && length < drum.decay) drum.length = length;
  return drum.clamped();
}

}  // namespace

int64_t DrumRows::rowOf(const Instrument* instrument, int32_t number, int32_t note) {
  const Instrument played = instrument ? *instrument : Instrument{};
  // A length that is switched off enters as 0, so a leftover value does not split one sound into
  // two rows.
  const Key key{nameOf(played, number), played.noiseWidth, played.lengthOn ? played.length : 0, played.lengthOn,
                played.envelopeUp || played.envelopePace == 0, note};
  const DrumSound drum = drumOf(played, number, note);
  if (const auto found = rows_.find(key); found != rows_.end()) {
    // The loudest level's pace is the finest, so it tells the decay best.
    const auto row = static_cast<size_t>(found->second);
    if (played.initialVolume > volumes_[row]) drums_[row] = drum, volumes_[row] = played.initialVolume;
    return found->second;
  }
  // A sound turned away here is not entered in the map, so each later note of it is counted again.
  if (drums_.size() == DrumSound::maxRows) {
    ++shared_;
    return nearestRow(drum.shortWidth, note);
  }
  drums_.push_back(drum);
  numbers_.push_back(number);
  notes_.push_back(note);
  volumes_.push_back(played.initialVolume);
  return rows_[key] = static_cast<int64_t>(drums_.size() - 1);
}

// Empty when one row matches no default drum, and also when no row was met.
std::vector<int64_t> DrumRows::defaultRows() const {
  const auto& set = DrumSound::defaultSet();
  std::vector<int64_t> rows;
  for (size_t row = 0; row < drums_.size(); ++row) {
    const auto same = std::find_if(set.begin(), set.end(), [&](const DrumSound& d) {
      return d.name == drums_[row].name && d.shortWidth == drums_[row].shortWidth && noiseNoteOf(d.clock) == notes_[row];
    });
    if (same == set.end()) return {};
    rows.push_back(same - set.begin());
  }
  return rows;
}

DrumRows::Set DrumRows::set() const {
  if (auto defaults = defaultRows(); !defaults.empty()) return {{}, std::move(defaults)};
  std::vector<size_t> order(drums_.size());
  for (size_t row = 0; row < order.size(); ++row) order[row] = row;
  // Rows met as (instrument 3, note 20), (1, 10), (1, 40) sort to the order 1, 2, 0, which makes
  // rowOf {2, 0, 1}: the row met first ends last.
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return std::tie(numbers_[a], notes_[a]) < std::tie(numbers_[b], notes_[b]);
  });
  Set set{{}, std::vector<int64_t>(drums_.size())};
  for (size_t at = 0; at < order.size(); ++at) {
    set.drums.push_back(drums_[order[at]]);
    set.rowOf[order[at]] = static_cast<int64_t>(at);
  }
  return set;
}

int64_t DrumRows::nearestRow(bool shortWidth, int32_t note) const {
  const auto distance = [&](size_t row) {
    // Another width costs more than any distance between two notes from 0 to highestNoiseNote, so
    // among those the width decides first. Equal distances keep the row met earlier.
    return (drums_[row].shortWidth != shortWidth ? highestNoiseNote + 1 : 0) + std::abs(notes_[row] - note);
  };
  size_t best = 0;
  for (size_t row = 1; row < drums_.size(); ++row)
    if (distance(row) < distance(best)) best = row;
  return static_cast<int64_t>(best);
}

}  // namespace varkoon::uge
