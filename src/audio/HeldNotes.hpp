#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace varkoon {

// The keys held down on a one-voice channel, newest last: the newest sounds,
// and letting it go returns to the newest one still held. Fixed size and
// allocation-free, so the render thread keeps one too; past capacity the
// oldest key is forgotten.
template <class Item>
class HeldNotes {
 public:
  static constexpr size_t capacity = 16;

  // Holds `item` under `key` as the newest, replacing one held under it.
  void press(uint32_t key, const Item& item) noexcept {
    (void)release(key);
    if (count_ == capacity) {
      std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
      --count_;
    }
    entries_[count_++] = {key, item};
  }
  // True when `key` was the one sounding.
  bool release(uint32_t key) noexcept {
    return releaseIf([key](uint32_t held) { return held == key; });
  }
  // Lets go of every key `chosen` picks; true when the one sounding was among them.
  template <class Chosen>
  bool releaseIf(Chosen chosen) noexcept {
    const bool wasNewest = count_ > 0 && chosen(entries_[count_ - 1].key);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto kept = std::remove_if(entries_.begin(), end, [&](const Entry& e) { return chosen(e.key); });
    count_ = static_cast<size_t>(kept - entries_.begin());
    return wasNewest;
  }

  std::optional<Item> newest() const noexcept {
    if (count_ == 0) return std::nullopt;
    return entries_[count_ - 1].item;
  }

 private:
  struct Entry {
    uint32_t key = 0;
    Item item{};
  };

  std::array<Entry, capacity> entries_{};
  size_t count_ = 0;
};

}  // namespace varkoon
