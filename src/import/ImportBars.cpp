/*
 * Compares the file's bars with the song's patterns by measuring both in sixteenths. barSteps
 * gives the length of one bar, wholeBarLengths tests each pattern length against it, and both the
 * suggested length and the note for the user are drawn from that list.
 */
#include "import/ImportBars.hpp"

#include <algorithm>

#include "import/ImportGrid.hpp"
#include "model/Project.hpp"

namespace varkoon::midi_import {
namespace {

std::string meterName(const midi_file::TimeSignature& meter) {
  return std::to_string(meter.numerator) + "/" + std::to_string(meter.denominator);
}

std::string barsText(int64_t bars) { return std::to_string(bars) + (bars == 1 ? " bar" : " bars"); }

// "1, 2 or 4"
std::string listed(const std::vector<int64_t>& lengths) {
  std::string text;
  for (size_t i = 0; i < lengths.size(); ++i)
    text += (i == 0 ? "" : i + 1 == lengths.size() ? " or " : ", ") + std::to_string(lengths[i]);
  return text;
}

std::string fitNote(const BarFit& fit) {
  const auto steps = barSteps(fit.meter);
  const std::string meter = meterName(fit.meter);
  const auto lengths = wholeBarLengths(fit.meter);
  if (lengths.empty()) {
    const std::string bar = steps ? " (" + std::to_string(*steps) + " sixteenths)" : "";
    return "no pattern length holds whole bars of the file's " + meter + bar + ": patterns of " + barsText(fit.patternBars) +
           " of 4/4, across its bar lines";
  }
  // Past this check the list is not empty, which also means that barSteps gave a positive length,
  // so the division by *steps below is defined.
  if (std::find(lengths.begin(), lengths.end(), fit.patternBars) == lengths.end())
    return "patterns of " + barsText(fit.patternBars) + " cut across the file's bars of " + meter + "; " + listed(lengths) +
           " bars would hold whole ones";
  // For 2/4 and patterns of 4 bars: 4 * 16 / 8 = 8 of the file's bars.
  return "each pattern holds " + std::to_string(fit.patternBars * stepsPerBar / *steps) + " of the file's bars of " + meter;
}

}  // namespace

std::optional<int64_t> barSteps(const midi_file::TimeSignature& meter) {
  const int64_t sixteenths = static_cast<int64_t>(meter.numerator) * 16;
  // 6/8 gives 96 / 8 = 12 steps; 5/32 gives 80 / 32, no whole number, and so nothing.
  if (meter.denominator <= 0 || sixteenths % meter.denominator != 0) return std::nullopt;
  return sixteenths / meter.denominator;
}

std::vector<int64_t> wholeBarLengths(const midi_file::TimeSignature& meter) {
  std::vector<int64_t> lengths;
  const auto steps = barSteps(meter);
  for (const int64_t bars : Project::barOptions)
    if (steps && *steps > 0 && bars * stepsPerBar % *steps == 0) lengths.push_back(bars);
  return lengths;
}

int64_t suggestedPatternBars(const midi_file::TimeSignature& meter) {
  constexpr int64_t usual = 4;
  const auto lengths = wholeBarLengths(meter);
  if (lengths.empty() || std::find(lengths.begin(), lengths.end(), usual) != lengths.end()) return usual;
  return lengths.front();
}

std::string barsNote(const BarFit& fit) {
  // The default signature stands for 4/4 and needs no words; later changes are still reported
  // after it.
  std::string note = fit.meter == midi_file::TimeSignature{} ? "" : fitNote(fit);
  if (fit.meterChanges > 0)
    note += (note.empty() ? "" : "; ") + std::to_string(fit.meterChanges) + " later time signature change" +
            (fit.meterChanges == 1 ? "" : "s") + " not followed";
  return note;
}

}  // namespace varkoon::midi_import
