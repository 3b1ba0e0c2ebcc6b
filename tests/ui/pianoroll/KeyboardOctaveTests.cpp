/*
 * Checks the short text and the tooltip that say where the computer keyboard plays. It is one long
 * sequence on one view model: keys shift the octave, the channel changes and a drum is added, and
 * the label must follow each time, so later steps rest on earlier ones.
 */
#include "ui/pianoroll/KeyboardOctave.hpp"

#include <gtest/gtest.h>

#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

constexpr uint32_t pageUp = 104, pageDown = 109, keyZ = 44;

TEST(KeyboardOctave, ShowsWhereTheComputerKeyboardPlaysAndNamesItsKeys) {
  testkit::ViewModelHarness harness;
  ProjectViewModel& vm = *harness.vm;
  KeyboardOctave octave(vm);
  EXPECT_EQ(octave.text(), "Z=C3");
  EXPECT_TRUE(octave.toolTip().contains("play C3 to E4")) << octave.toolTip().toStdString();
  EXPECT_TRUE(octave.toolTip().contains("play C4 to G5"));
  vm.liveInput().pianoKeyDown(pageUp, false);
  EXPECT_EQ(octave.text(), "Z=C4");
  vm.liveInput().pianoKeyDown(keyZ, false);
  EXPECT_EQ(vm.liveInput().sounding().lastChanged(), std::vector<int64_t>{60}) << "Z plays what it says";
  vm.liveInput().releasePianoKeys();
  // Three presses lead from C4 down to C1; the other two must change nothing.
  for (int i = 0; i < 5; ++i) vm.liveInput().pianoKeyDown(pageDown, false);
  EXPECT_EQ(octave.text(), "Z=C1") << "at its lowest";
  // On the drum channel the keys stand for drums, so the text lists keys instead of an octave.
  vm.setSelectedChannelIndex(3);
  EXPECT_EQ(octave.text(), "ZXCV");
  EXPECT_EQ(octave.toolTip(), "Keyboard piano: Z kick, X snare, C hat, V noise");
  // A fifth drum gets the next key, B, which plays nothing before.
  constexpr uint32_t keyB = 48;
  EXPECT_FALSE(vm.liveInput().pianoKeyDown(keyB, false));
  vm.instruments().add();
  EXPECT_EQ(octave.text(), "ZXCV+");
  // Index 4 is the fifth drum, whose name the tooltip gives in lower case.
  EXPECT_TRUE(octave.toolTip().endsWith(", B " + QString::fromStdString(vm.selectedChannel().drumSet()[4].name).toLower()))
      << octave.toolTip().toStdString();
  EXPECT_TRUE(vm.liveInput().pianoKeyDown(keyB, false));
  EXPECT_EQ(vm.liveInput().sounding().lastChanged(), std::vector<int64_t>{4});
  vm.liveInput().releasePianoKeys();
  vm.liveInput().setKeyboardPiano(false);
  EXPECT_TRUE(octave.text().isEmpty());
}

}  // namespace
}  // namespace varkoon
