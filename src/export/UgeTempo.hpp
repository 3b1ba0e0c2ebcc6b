#pragma once
#include <cstdint>

namespace varkoon::uge {

// The driver's ticks for each row (a sixteenth) at `tempo`: rate × 15 / BPM,
// and where that is not whole, rows of the two nearest speeds placed so that
// the ticks played up to any row stay within half a tick of the exact time.
class RowSpeeds {
 public:
  RowSpeeds(double rate, int64_t tempo);
  int32_t at(int64_t row) const;
  double exact() const { return exact_; }

 private:
  double exact_;
};

}  // namespace varkoon::uge
