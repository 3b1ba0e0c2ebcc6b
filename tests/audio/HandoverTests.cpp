#include "audio/Handover.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>

namespace varkoon {
namespace {

// Wide enough that a torn copy would mix the words of two stores.
struct Numbered {
  std::array<uint64_t, 40> words{};

  static Numbered of(uint64_t n) {
    Numbered v;
    v.words.fill(n);
    return v;
  }
};

TEST(Handover, TheReaderTakesOnlyWhatIsNew) {
  Handover<Numbered> handover;
  Numbered taken = Numbered::of(7);
  EXPECT_FALSE(handover.load(taken));
  EXPECT_EQ(taken.words.front(), 7u) << "left as it was";
  for (uint64_t n : {1u, 2u, 3u}) handover.store(Numbered::of(n));
  ASSERT_TRUE(handover.load(taken));
  EXPECT_EQ(taken.words.front(), 3u) << "the newest store";
  EXPECT_FALSE(handover.load(taken));
  handover.store(Numbered::of(4));
  ASSERT_TRUE(handover.load(taken));
  EXPECT_EQ(taken.words.back(), 4u);
}

// Run under ThreadSanitizer too: a writer storing as fast as it can while
// the reader loads. Every value read is whole, none is older than the one
// before it, and the last one stored always arrives.
TEST(Handover, UnderContentionValuesOnlyMoveForwardAndAreNeverTorn) {
  Handover<Numbered> handover;
  constexpr uint64_t last = 200000;
  std::thread writer([&] {
    for (uint64_t n = 1; n <= last; ++n) handover.store(Numbered::of(n));
  });
  uint64_t seen = 0;
  bool whole = true, forward = true;
  while (seen != last) {
    Numbered v;
    if (!handover.load(v)) continue;
    for (const uint64_t w : v.words) whole = whole && w == v.words.front();
    forward = forward && v.words.front() > seen;
    seen = v.words.front();
  }
  writer.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(forward);
}

}  // namespace
}  // namespace varkoon
