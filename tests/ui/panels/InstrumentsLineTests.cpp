/*
 * Checks the line that lists a channel's sounds, by clicking its buttons and typing in its name
 * field. The fixture rebuilds the line when the project, the selected channel or the instruments
 * signal a change, so after a click the list and the name already match the view model. Tests ask
 * for list() anew after an edit but hold on to the name field across rebuilds.
 */
#include "ui/panels/InstrumentsLine.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/widgets/Observe.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

void clickCentre(QWidget& widget) { testkit::click(widget, QRectF(widget.rect()).center()); }

Project song() {
  Project p;
  p.channels[0].notesToEdit(0) = {Note{.pitch = 60, .start = 0, .length = 4}, Note{.pitch = 62, .start = 4, .length = 4}};
  return p;
}

class InstrumentsLineTest : public ::testing::Test {
 protected:
  InstrumentsLineTest() {
    observe(line, {&vm().changed().project, &vm().changed().selectedChannelIndex, &vm().instruments().changed()},
            [this] { line.rebuild(); });
    line.resize(1200, line.sizeHint().height());
    line.show();
  }
  ProjectViewModel& vm() { return *harness.vm; }
  void press(InstrumentsLine::Action action) { clickCentre(*line.button(action)); }

  testkit::ViewModelHarness harness{song()};
  InstrumentsLine line{vm()};
};

// A lead and its echo on pulse 1: the echo added, chosen, given to a note.
TEST_F(InstrumentsLineTest, TheListFollowsTheChannelAndItsButtonsEditIt) {
  // The channel's own sound is entry 0, so the list starts with one entry and the first added
  // sound is number 1.
  ASSERT_EQ(line.list()->count(), 1);
  press(InstrumentsLine::Action::add);
  ASSERT_EQ(line.list()->count(), 2);
  EXPECT_EQ(line.list()->selectedIndex(), 1) << "the new sound is the current one";
  vm().setSelection({vm().editedNotes()[1].id});
  // Gives the current sound to the selected notes, so the new sound and the selection must both be
  // in place first.
  press(InstrumentsLine::Action::setNotes);
  EXPECT_EQ(vm().editedNotes()[1].instrument, 1);
  EXPECT_EQ(vm().editedNotes()[0].instrument, 0);
  clickCentre(*line.list()->segment(0));
  EXPECT_EQ(vm().instruments().current(), 0);
  vm().setSelectedChannelIndex(3);
  EXPECT_EQ(line.list()->count(), 4) << "the noise channel lists its drums";
  // isVisibleTo() tells whether the button is hidden within the line, whatever the state of the
  // windows above it.
  EXPECT_FALSE(line.button(InstrumentsLine::Action::setNotes)->isVisibleTo(&line));
  for (int i = 0; i < 3; ++i) press(InstrumentsLine::Action::add);
  EXPECT_EQ(vm().project().channels[3].drumSet().size(), 7u);
  EXPECT_EQ(line.list()->count(), 7);
}

// Three drums by three clicks on one spot: the list grows where no button is.
TEST_F(InstrumentsLineTest, TheButtonsStayPutAsTheListGrowsAndTheChannelChanges) {
  // The list is not among the places, as it is the part that may grow.
  const auto places = [this] {
    std::vector<QRect> rects{line.nameField()->geometry()};
    for (const auto action : InstrumentsLine::allActions) rects.push_back(line.button(action)->geometry());
    return rects;
  };
  const auto before = places();
  vm().setSelectedChannelIndex(3);
  QApplication::processEvents();
  EXPECT_EQ(places(), before);
  // The point is fixed before the clicks and the widget under it is looked up each time, as for a
  // pointer held still. If the button moved, a click would miss it and the drum count would fall
  // short.
  const QPoint add = line.button(InstrumentsLine::Action::add)->geometry().center();
  for (int i = 0; i < 3; ++i) {
    QWidget* const under = line.childAt(add);
    ASSERT_NE(under, nullptr);
    testkit::click(*under, under->mapFrom(&line, add));
    QApplication::processEvents();
  }
  EXPECT_EQ(vm().project().channels[3].drumSet().size(), 7u);
  EXPECT_EQ(places(), before);
}

TEST_F(InstrumentsLineTest, TheNameFieldRenamesTheCurrentSoundButNotTheChannels) {
  // Held across the rebuild that follows the add, so the field must be updated in place, not
  // created anew.
  QLineEdit& name = *line.nameField();
  EXPECT_EQ(name.text(), "PULSE 1");
  EXPECT_TRUE(name.isReadOnly()) << "the own sound is named after the channel";
  press(InstrumentsLine::Action::add);
  EXPECT_FALSE(name.isReadOnly());
  name.setFocus();
  // Focus may arrive only once events have run, hence the wait of up to two seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm().isEditingText(); }, 2000)) << "typing is not playing";
  name.selectAll();
  QTest::keyClicks(&name, "echo");
  QTest::keyClick(&name, Qt::Key_Return);
  EXPECT_EQ(vm().project().channels[0].instruments.at(0).name, "echo");
  EXPECT_EQ(vm().undoStack().size(), 2u);
  name.clearFocus();
  EXPECT_FALSE(vm().isEditingText());
  EXPECT_EQ(vm().undoStack().size(), 2u) << "leaving the unchanged field renames nothing";
}

// Named, then Space to hear it: Return leaves the field; a sound chosen
// while the field is still being typed in shows its own name.
TEST_F(InstrumentsLineTest, ReturnHandsTheKeyboardBackAndAChosenSoundShowsItsName) {
  press(InstrumentsLine::Action::add);
  QLineEdit& name = *line.nameField();
  name.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return name.hasFocus(); }, 2000));
  name.selectAll();
  QTest::keyClicks(&name, "echo");
  QTest::keyClick(&name, Qt::Key_Return);
  EXPECT_FALSE(name.hasFocus());
  EXPECT_FALSE(vm().isEditingText());
  name.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return name.hasFocus(); }, 2000));
  // Typed but not confirmed, so the field counts as modified when the other sound is chosen.
  QTest::keyClicks(&name, "x");
  clickCentre(*line.list()->segment(0));
  EXPECT_EQ(name.text(), "PULSE 1");
  // QLineEdit sets this flag when the user types and clears it in setText(), so it tells typed
  // text from text merely shown.
  EXPECT_FALSE(name.isModified()) << "leaving the field renames nothing";
}

}  // namespace
}  // namespace varkoon
