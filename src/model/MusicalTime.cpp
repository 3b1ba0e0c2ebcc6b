/*
 * Turns bars and slots into tick counts that stop at the int64_t limits.
 */
#include "model/MusicalTime.hpp"

#include <algorithm>
#include <limits>

namespace varkoon::musical_time {
namespace {

int64_t saturatingMultiply(int64_t a, int64_t b) {
  int64_t product = 0;
  // On overflow the signs pick the limit: like signs the highest value, unlike the lowest.
  if (__builtin_mul_overflow(a, b, &product))
    return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return product;
}

}  // namespace

int64_t songTicks(int64_t bars, int64_t slots) {
  return std::max<int64_t>(saturatingMultiply(saturatingMultiply(bars, ticksPerBar), slots), 1);
}

int64_t loopStartTick(int64_t bars, int64_t slots, int64_t loopStart) {
  const int64_t slot = std::clamp<int64_t>(loopStart, 0, std::max<int64_t>(slots - 1, 0));
  const int64_t tick = saturatingMultiply(slot, saturatingMultiply(bars, ticksPerBar));
  // songTicks() is at least 1, so this upper limit never falls below 0, as clamp requires.
  return std::clamp<int64_t>(tick, 0, songTicks(bars, slots) - 1);
}

}  // namespace varkoon::musical_time
