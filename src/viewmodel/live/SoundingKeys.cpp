/*
 * Maps each held key to its pitch and works out which pitches began or stopped sounding. Every
 * change to the map runs inside edit, which compares the pitches before and after it, leaves the
 * difference in lastChanged_ and then emits.
 */
#include "viewmodel/live/SoundingKeys.hpp"

#include <algorithm>
#include <iterator>
#include <set>

#include "audio/LiveNote.hpp"

namespace varkoon {
namespace {

std::set<int64_t> pitchesOf(const std::map<uint32_t, int64_t>& held) {
  std::set<int64_t> pitches;
  for (const auto& [key, pitch] : held) pitches.insert(pitch);
  return pitches;
}

}  // namespace

// Says only what came on or went off, and nothing when nothing did.
template <class Change>
void SoundingKeys::edit(Change&& change) {
  const std::set<int64_t> before = pitchesOf(held_);
  change();
  const std::set<int64_t> after = pitchesOf(held_);
  lastChanged_.clear();
  // Both inputs are sorted sets, as the algorithm needs. If two keys hold 60, releasing one leaves
  // {60} on both sides and nothing is emitted; releasing the other yields {60}.
  std::ranges::set_symmetric_difference(before, after, std::back_inserter(lastChanged_));
  if (!lastChanged_.empty()) changed_.emit();
}

void SoundingKeys::press(uint32_t key, int64_t pitch) {
  // Pressing a held key again with another pitch overwrites its entry.
  edit([&] { held_[key] = pitch; });
}

void SoundingKeys::release(uint32_t key) {
  edit([&] { held_.erase(key); });
}

void SoundingKeys::releaseSource(uint8_t source) {
  edit([&] { std::erase_if(held_, [&](const auto& held) { return sourceOfHeldKey(held.first) == source; }); });
}

void SoundingKeys::clear() {
  edit([&] { held_.clear(); });
}

bool SoundingKeys::isSounding(int64_t pitch) const {
  return std::ranges::any_of(held_, [&](const auto& held) { return held.second == pitch; });
}

bool SoundingKeys::holdsMidi() const {
  return std::ranges::any_of(
      held_, [](const auto& held) { return sourceOfHeldKey(held.first) != LiveNote::computerKeyboard; });
}

}  // namespace varkoon
