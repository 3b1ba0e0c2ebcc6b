/*
 * Clicks the controls that shape notes and channel sounds and checks the song they change. Two
 * fixtures share the small song below: one shows the note effects line alone and ties its refresh
 * to the view model's signals, the other uses the whole channel bar. A click goes through the view
 * model into the project and the undo stack, and the control is then brought up to date, so tests
 * look at the data, the number of undo steps and the control. Both fixtures show their widget,
 * because isVisible() is false for the children of a hidden one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <initializer_list>

#include "ui/panels/ChannelBarView.hpp"
#include "ui/panels/DrumLine.hpp"
#include "ui/panels/EnvelopeLine.hpp"
#include "ui/panels/NoteEffectsLine.hpp"
#include "ui/panels/TimbreLine.hpp"
#include "ui/widgets/PlainButton.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "ui/panels/WaveTableEditor.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/editing/NoteEffects.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

void clickCentre(QWidget& widget) { testkit::click(widget, QRectF(widget.rect()).center()); }

// Leaves the id at its default, so tests take ids from the notes the view model holds.
Note at(int64_t pitch, int64_t start) {
  Note n;
  n.pitch = pitch;
  n.start = start;
  n.length = 4;
  return n;
}

// Two notes of the first pulse channel, both selected, and one on the drums.
Project song() {
  Project p;
  p.channels[0].notesToEdit(0) = {at(60, 0), at(64, 8)};
  p.channels[3].notesToEdit(0) = {at(1, 0)};
  return p;
}

class NoteEffectsLineTest : public ::testing::Test {
 protected:
  NoteEffectsLineTest() {
    vm().setSelection({notes()[0].id, notes()[1].id});
    // The tests rely on this wiring: a click or a new selection changes the view model, its signal
    // runs refresh(), and the controls are read right after.
    observe(inspector,
            {&vm().changed().notes, &vm().changed().project, &vm().changed().selection,
             &vm().changed().selectedChannelIndex},
            [this] { inspector.refresh(); });
    inspector.resize(1200, inspector.sizeHint().height());
    inspector.show();
  }
  ProjectViewModel& vm() { return *harness.vm; }
  const std::vector<Note>& notes() { return vm().editedNotes(); }
  int segmentOf(const PixelSegmentRow& row, int index) { return index < row.count() ? index : -1; }

  testkit::ViewModelHarness harness{song()};
  NoteEffectsLine inspector{vm()};
};

TEST_F(NoteEffectsLineTest, EachChoiceSetsEverySelectedNoteInOneStep) {
  // `control` points to a getter of the line and is called anew for each case; `check` then runs
  // on both notes.
  struct Case {
    const char* name;
    PixelSegmentRow* (NoteEffectsLine::*control)() const;
    int index;
    std::function<void(const Note&)> check;
    // -2 stands for "not given", since selectedIndex() already uses -1 when no choice applies.
    int shown = -2;  // the choice shown after, when not the one clicked
  };
  // The order matters: the cases act on the same two notes one after another, and the custom case
  // expects the octave's steps from the case before it. A slide is relative to its note, so +7
  // takes 60 to 67 and 64 to 71.
  const Case cases[] = {
      {"slide +7", &NoteEffectsLine::slide, 7, [](const Note& n) { EXPECT_EQ(n.slide, n.pitch + 7); }},
      {"slide off", &NoteEffectsLine::slide, 0, [](const Note& n) { EXPECT_FALSE(n.slide); }},
      {"vibrato 2", &NoteEffectsLine::vibrato, 2, [](const Note& n) { EXPECT_EQ(n.vibrato, 2); }},
      {"minor", &NoteEffectsLine::arp, 2, [](const Note& n) { EXPECT_EQ(n.arp, (std::array<int64_t, 2>{3, 7})); }},
      {"octave", &NoteEffectsLine::arp, 3, [](const Note& n) { EXPECT_EQ(n.arp, (std::array<int64_t, 2>{12, 0})); }},
      {"custom keeps the steps, which are still the octave", &NoteEffectsLine::arp, 5,
       [](const Note& n) { EXPECT_EQ(n.arp, (std::array<int64_t, 2>{12, 0})); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelSegmentRow& row = *(inspector.*c.control)();
    const size_t steps = vm().undoStack().size();
    clickCentre(*row.segment(c.index));
    for (const Note& n : notes()) c.check(n);
    // At most one step rather than exactly one, because a choice that leaves the notes as they
    // were need not add any.
    EXPECT_LE(vm().undoStack().size(), steps + 1);
    EXPECT_EQ(row.selectedIndex(), c.shown == -2 ? c.index : c.shown);
  }
  // The custom steps move one semitone a click.
  clickCentre(*inspector.arpStep(1)->up());
  for (const Note& n : notes()) EXPECT_EQ(n.arp, (std::array<int64_t, 2>{12, 1}));
  // {12, 1} matches no preset, so the last segment is the one shown as selected.
  EXPECT_EQ(inspector.arp()->selectedIndex(), inspector.arp()->count() - 1);
}

TEST_F(NoteEffectsLineTest, TheSoundStepsEverySelectedNoteToTheNextInstrument) {
  vm().instruments().add();
  vm().instruments().add();
  // Only the second note gets instrument 1 before both are selected again, which leaves the sounds
  // mixed: 0 and 1.
  const ProjectViewModel::Selection both = vm().selection();
  vm().setSelection({notes()[1].id});
  vm().instruments().setNotesInstrument(1);
  vm().setSelection(both);
  // Counted after the set-up, so that its edits do not enter the sum below.
  const size_t steps = vm().undoStack().size();
  clickCentre(*inspector.instrument()->up());
  // Both notes land on the same number: 0 and 1 become 1 and 1, not 1 and 2.
  for (const Note& n : notes()) EXPECT_EQ(n.instrument, 1) << "mixed sounds step from the own one";
  clickCentre(*inspector.instrument()->up());
  clickCentre(*inspector.instrument()->up());
  for (const Note& n : notes()) EXPECT_EQ(n.instrument, 2) << "the last sound stays";
  // Three clicks but two steps, as the click at the last sound changed nothing.
  EXPECT_EQ(vm().undoStack().size(), steps + 2);
  clickCentre(*inspector.instrument()->down());
  for (const Note& n : notes()) EXPECT_EQ(n.instrument, 1);
}

// A lead note, its echo, both: each control after the velocity and the sound
// stays where the pointer found it.
TEST_F(NoteEffectsLineTest, TheControlsStayPutWhicheverNotesAreSelected) {
  vm().instruments().add();
  // A long name here and a velocity of 15 - 6 = 9 below give the two notes texts of different
  // width, which is what could push the controls sideways.
  vm().instruments().rename("a longer echo");
  const ProjectViewModel::Selection both = vm().selection();
  vm().setSelection({notes()[1].id});
  vm().instruments().setNotesInstrument(1);
  vm().beginEdit().updateNotes(withVelocityShifted(vm().selectedNotes(), -6));
  const auto places = [this] {
    // Layout changes are applied through the event loop, so positions are read only after waiting
    // events have run.
    QApplication::processEvents();
    std::vector<QRect> rects;
    for (QWidget* const control : std::initializer_list<QWidget*>{
             inspector.instrument(), inspector.slide(), inspector.vibrato(), inspector.arp(), inspector.arpStep(1)})
      rects.emplace_back(control->mapTo(&inspector, QPoint(0, 0)), control->size());
    return rects;
  };
  // Measured with only the echo selected; the other two selections are compared with it.
  const auto echo = places();
  for (const auto& selection : {ProjectViewModel::Selection{notes()[0].id}, both}) {
    vm().setSelection(selection);
    EXPECT_EQ(places(), echo);
  }
}

TEST_F(NoteEffectsLineTest, ShowsWhatTheNotesShareAndOnlyForTonesThatAreSelected) {
  vm().setSelection({notes()[0].id});
  // Only the first note gets vibrato, so with both selected that row has no common value while the
  // slide row still has one.
  vm().setVibrato(3);
  vm().setSelection({notes()[0].id, notes()[1].id});
  inspector.refresh();
  EXPECT_EQ(inspector.vibrato()->selectedIndex(), -1) << "the notes differ";
  EXPECT_EQ(inspector.slide()->selectedIndex(), 0) << "neither slides";
  EXPECT_TRUE(inspector.slide()->isVisible());
  // Taken while the controls are showing, to prove at the end that hiding them does not change the
  // line's height.
  const int height = inspector.height();
  vm().setSelection({});
  inspector.refresh();
  EXPECT_FALSE(inspector.slide()->isVisible());
  EXPECT_TRUE(inspector.isVisible()) << "the line stays, empty";
  vm().setSelectedChannelIndex(3);
  vm().selectAll();
  inspector.refresh();
  EXPECT_FALSE(inspector.slide()->isVisible()) << "the drums have no effects";
  EXPECT_TRUE(inspector.isVisible());
  EXPECT_EQ(inspector.height(), height);
}

// Every selected note moves by one a click, from what each had, drums too.
TEST_F(NoteEffectsLineTest, TheVelocityStepsEverySelectedNoteInOneStepEach) {
  ValueStepper& velocity = *inspector.velocity();
  inspector.refresh();
  EXPECT_EQ(velocity.valueText(), "15");
  clickCentre(*velocity.up());
  EXPECT_EQ(vm().undoStack().size(), 0u) << "already the loudest";
  vm().setSelection({notes()[0].id});
  // Takes the first note to 12 while the second stays at 15. The click up on both then gives 13
  // and 15: the step is relative, the loudest note is held at its limit, and the two together make
  // one undo step.
  for (int i = 0; i < 3; ++i) clickCentre(*velocity.down());
  EXPECT_EQ(vm().undoStack().size(), 3u);
  vm().setSelection({notes()[0].id, notes()[1].id});
  EXPECT_EQ(velocity.valueText(), "-") << "the notes differ";
  clickCentre(*velocity.up());
  EXPECT_EQ(notes()[0].velocity, 13);
  EXPECT_EQ(notes()[1].velocity, 15);
  EXPECT_EQ(vm().undoStack().size(), 4u);
  vm().setSelectedChannelIndex(3);
  vm().selectAll();
  EXPECT_TRUE(velocity.isVisible());
  clickCentre(*velocity.down());
  EXPECT_EQ(vm().editedNotes()[0].velocity, 14);
}

class ChannelSoundTest : public ::testing::Test {
 protected:
  ChannelSoundTest() {
    bar.resize(1100, 400);
    bar.show();
  }
  ProjectViewModel& vm() { return *harness.vm; }

  testkit::ViewModelHarness harness{song()};
  ChannelBarView bar{vm()};
};

TEST_F(ChannelSoundTest, EnvelopePresetsAndStepsAreOneUndoStepEach) {
  EnvelopeLine& line = *bar.envelope();
  EXPECT_EQ(line.presets()->selectedIndex(), 0);
  clickCentre(*line.presets()->segment(1));
  EXPECT_EQ(vm().project().channels[0].envelope, envelope_preset::shape(EnvelopePreset::pluck, ChannelKind::pulse1));
  EXPECT_EQ(line.presets()->selectedIndex(), 1);
  EXPECT_EQ(vm().undoStack().size(), 1u);
  clickCentre(*line.stepper(0)->up());
  // Fractions reached by stepping can carry a tiny rounding error, which EXPECT_DOUBLE_EQ allows
  // for.
  EXPECT_DOUBLE_EQ(vm().project().channels[0].envelope.attack, 0.003);
  // One step away from the preset's shape is enough for no preset to be marked.
  EXPECT_EQ(line.presets()->selectedIndex(), -1);
  clickCentre(*line.stepper(2)->up());
  EXPECT_DOUBLE_EQ(vm().project().channels[0].envelope.sustain, 0.1);
  EXPECT_EQ(vm().undoStack().size(), 3u);
  vm().setSelectedChannelIndex(3);
  // The noise channel is shaped drum by drum, through the drum line, so neither of these applies
  // to it.
  EXPECT_FALSE(line.isVisible());
  EXPECT_FALSE(bar.waveEditor()->isVisible());
}

TEST_F(ChannelSoundTest, AStrokeOnTheWaveDrawsFromThePresetInOneUndoStep) {
  vm().setSelectedChannelIndex(2);
  WaveTableEditor& editor = *bar.waveEditor();
  ASSERT_TRUE(editor.isVisible());
  WaveTableGrid& grid = *editor.grid();
  const WaveLevels triangle = presetLevels(WavePreset::triangle);
  EXPECT_EQ(grid.levels(), triangle);
  EXPECT_FALSE(editor.presetButton()->isVisible());
  // cellCentre() takes the column and then the level. The pointer jumps from column 2 to column 9
  // in one move, so the editor has to fill columns 3 to 8 itself.
  testkit::press(grid, grid.cellCentre(2, 15));
  testkit::moveHeld(grid, grid.cellCentre(9, 0));
  testkit::release(grid, grid.cellCentre(9, 0));
  const auto& drawn = vm().project().channels[2].waveTable;
  // A channel has no table until something is drawn. The first stroke must create a whole one from
  // the preset's levels, which is why column 20 can be read below although the pointer never went
  // there.
  ASSERT_TRUE(drawn);
  EXPECT_EQ((*drawn)[2], 15);
  EXPECT_EQ((*drawn)[9], 0);
  for (int i = 3; i < 9; ++i) EXPECT_LT((*drawn)[static_cast<size_t>(i)], 15) << "a line between the points " << i;
  EXPECT_EQ((*drawn)[20], triangle[20]) << "the rest is the preset's";
  EXPECT_EQ(vm().undoStack().size(), 1u);
  EXPECT_TRUE(editor.presetButton()->isVisible());
  clickCentre(*editor.presetButton());
  EXPECT_FALSE(vm().project().channels[2].waveTable);
  // The first undo brings back the drawing that the preset button dropped; the second removes the
  // stroke itself.
  vm().undo();
  vm().undo();
  EXPECT_FALSE(vm().project().channels[2].waveTable);
  EXPECT_FALSE(vm().canUndo());
}

// An echo on pulse 1 and a drum of its own: the lines edit the current sound.
TEST_F(ChannelSoundTest, TheLinesEditTheCurrentSoundOnly) {
  vm().instruments().add();
  // A copy, not a reference, because it must keep the values from before the clicks.
  const Channel own = vm().project().channels[0];
  clickCentre(*bar.inspector()->picker()->segment(0));
  clickCentre(*bar.envelope()->presets()->segment(1));
  const Channel& pulse = vm().project().channels[0];
  // Sound 0 is the channel's own and lives in the channel's fields, so sound 1, the one just
  // added, is at index 0 of `instruments`.
  EXPECT_EQ(pulse.instruments.at(0).duty, Duty::d125);
  EXPECT_EQ(pulse.instruments.at(0).envelope, envelope_preset::shape(EnvelopePreset::pluck, ChannelKind::pulse1));
  EXPECT_EQ(std::pair(pulse.duty, pulse.envelope), std::pair(own.duty, own.envelope)) << "the own sound stays";
  EXPECT_EQ(bar.envelope()->presets()->selectedIndex(), 1);
  vm().instruments().setCurrent(0);
  EXPECT_EQ(bar.envelope()->presets()->selectedIndex(), 0) << "the lines follow the current sound";

  vm().setSelectedChannelIndex(3);
  DrumLine& drum = *bar.drumLine();
  ASSERT_TRUE(drum.isVisible());
  EXPECT_FALSE(bar.waveEditor()->isVisible());
  vm().instruments().setCurrent(1);
  clickCentre(*drum.width()->segment(1));
  clickCentre(*drum.stepper(DrumLine::Part::clock)->up());
  clickCentre(*drum.stepper(DrumLine::Part::length)->up());
  // Drums have no own sound in front of them, so current sound 1 is also index 1 of the set.
  const DrumSound& snare = vm().project().channels[3].drumSet().at(1);
  const DrumSound& before = DrumSound::defaultSet()[1];
  EXPECT_TRUE(snare.shortWidth);
  EXPECT_DOUBLE_EQ(snare.clock, before.clock * 1.25);
  EXPECT_EQ(snare.length, before.decay) << "a length starts at the decay";
  EXPECT_EQ(vm().project().channels[3].drumSet()[0], DrumSound::defaultSet()[0]);
  // Twenty clicks have to carry the length past its shortest; those that come after that must
  // leave it unset.
  for (int i = 0; i < 20; ++i) clickCentre(*drum.stepper(DrumLine::Part::length)->down());
  EXPECT_FALSE(vm().project().channels[3].drumSet()[1].length) << "below its shortest a length is none";
}

}  // namespace
}  // namespace varkoon
