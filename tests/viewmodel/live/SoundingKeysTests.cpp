/*
 * Drives a SoundingKeys with presses and releases from several sources and checks which pitches
 * stay lit, what each change signal names and whether a MIDI key is held. Key codes come from
 * LiveNote values passed through heldKey, so a press and its release agree without the tests
 * knowing the layout of a code. The table in the first test runs on one shared object: each step
 * starts from the keys the step before left down, so the order of the rows matters.
 */
#include "viewmodel/live/SoundingKeys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "audio/LiveNote.hpp"

namespace varkoon {
namespace {

// The source must be in the note before heldKey reads it. It keeps key 60 here apart from
// computerKey(60), so releasing one leaves the other holding the pitch.
uint32_t midiKey(uint8_t source, uint8_t key) {
  LiveNote note = LiveNote::on(0, key, 100, 0);
  note.source = source;
  return heldKey(note);
}
uint32_t computerKey(uint8_t key) {
  LiveNote note = LiveNote::on(LiveNote::computerKeyboard, key, 127, 0);
  note.source = LiveNote::computerKeyboard;
  return heldKey(note);
}

// A pitch two sources hold stays lit until both let go, and each change
// names only the pitches that came on or went off.
TEST(SoundingKeys, EachChangeNamesThePitchesThatCameOnOrWentOff) {
  SoundingKeys keys;
  int emitted = 0;
  const auto watch = keys.changed().connect([&] { ++emitted; });
  const struct {
    const char* name;
    std::function<void()> change;
    std::vector<int64_t> changed;  // empty: no signal
    std::vector<int64_t> sounding;
  } steps[] = {
      {"a MIDI key", [&] { keys.press(midiKey(0, 60), 60); }, {60}, {60}},
      {"the same pitch from the computer keyboard", [&] { keys.press(computerKey(60), 60); }, {}, {60}},
      {"a second pitch from another source", [&] { keys.press(midiKey(1, 64), 64); }, {64}, {60, 64}},
      {"one of the two holding 60 lets go", [&] { keys.release(midiKey(0, 60)); }, {}, {60, 64}},
      {"a key that was not held", [&] { keys.release(midiKey(0, 61)); }, {}, {60, 64}},
      {"all notes off from source 1", [&] { keys.releaseSource(1); }, {64}, {60}},
      {"the last lets go", [&] { keys.release(computerKey(60)); }, {60}, {}},
      {"two at once, then cleared", [&] {
         keys.press(midiKey(0, 40), 40);
         keys.press(midiKey(0, 43), 43);
         keys.clear();
       }, {40, 43}, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = emitted;
    step.change();
    if (step.changed.empty()) {
      EXPECT_EQ(emitted, before);
    } else {
      // More, not exactly one more: the last step presses twice and then clears, and lastChanged
      // must by then hold what the clear put out, {40, 43}.
      EXPECT_GT(emitted, before);
      EXPECT_EQ(keys.lastChanged(), step.changed);
    }
    // Scans well past the pitches in use, so a key wrongly left lit or lit by mistake shows up
    // too.
    for (int64_t pitch = 36; pitch <= 96; ++pitch) {
      const bool expected = std::find(step.sounding.begin(), step.sounding.end(), pitch) != step.sounding.end();
      EXPECT_EQ(keys.isSounding(pitch), expected) << pitch;
    }
  }
}

TEST(SoundingKeys, TellsMidiKeysFromTheComputerKeyboards) {
  SoundingKeys keys;
  keys.press(computerKey(48), 48);
  EXPECT_FALSE(keys.holdsMidi());
  keys.press(midiKey(3, 50), 50);
  EXPECT_TRUE(keys.holdsMidi());
  // Lets go of 50 only; 48 from the computer keyboard stays down, so holdsMidi turns false while
  // empty stays false.
  keys.releaseSource(3);
  EXPECT_FALSE(keys.holdsMidi());
  EXPECT_FALSE(keys.empty());
}

}  // namespace
}  // namespace varkoon
