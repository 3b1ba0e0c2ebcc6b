/*
 * Checks a bar of four channel cards and the lines below them, by painted pixels, widget geometry
 * and the song data behind them. A test sends mouse events to a widget, the widget writes to the
 * view model, and the test reads the outcome back from the project, the undo stack and the
 * widgets. Selecting another channel can replace parts of the inspector, so settle() runs before
 * those parts are looked up again. The picture taken by the fixture shows only the starting state;
 * tests that change something render the bar anew.
 */
#include "ui/panels/ChannelBarView.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/panels/ChannelCard.hpp"
#include "ui/panels/EnvelopeLine.hpp"
#include "ui/panels/InstrumentsLine.hpp"
#include "ui/panels/TimbreLine.hpp"
#include "ui/panels/WaveTableEditor.hpp"
#include "ui/widgets/PlainButton.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/PixelIcon.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/VolumeBar.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::colorAt;

const QColor yellow = Palette::accent(ChannelKind::pulse1);
const QColor cyan = Palette::accent(ChannelKind::pulse2);
const QColor violet = Palette::accent(ChannelKind::wave);
const QColor coral = Palette::accent(ChannelKind::noise);

// `top` drawn at `opacity` over `bottom`, as the painter blends it.
QColor blend(QColor top, qreal opacity, QColor bottom) {
  // Rounded to the nearest whole number: 200 at 0.6 over 50 gives 120 + 20 = 140.
  const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
  return {mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue())};
}

// Allows one step of difference per colour channel, since the painter may round a blend
// differently from blend(). Alpha is not compared.
bool near(QColor actual, QColor expected) {
  return std::abs(actual.red() - expected.red()) <= 1 && std::abs(actual.green() - expected.green()) <= 1 &&
         std::abs(actual.blue() - expected.blue()) <= 1;
}

void clickCentre(QWidget& widget) { testkit::click(widget, QRectF(widget.rect()).center()); }

// The cast is unchecked, so pass only pickers whose segments hold a PixelLabel; with other content
// the call would be undefined behaviour.
QStringList segmentTexts(const PixelSegmentRow& picker) {
  QStringList texts;
  for (int i = 0; i < picker.count(); ++i)
    texts.append(static_cast<PixelLabel*>(picker.segment(i)->content())->text());
  return texts;
}

class ChannelBarViewTest : public ::testing::Test {
 protected:
  ChannelBarViewTest() {
    // 803 is four cards of 200 points plus three gaps of 1, so the widths divide without a
    // remainder.
    bar.resize(803, bar.sizeHint().height());
    image = testkit::renderWidget(bar);
  }

  ProjectViewModel& vm() { return *harness.vm; }
  ChannelCard& card(int index) { return *bar.card(index); }
  TimbreLine& inspector() { return *bar.inspector(); }
  // A point of the card that belongs to no part of it: the padding above the header.
  void clickCard(int index) { testkit::click(card(index), {card(index).width() / 2.0, 4.5}); }
  // Lets the parts replaced by a rebuild go and lays out their successors.
  void settle() {
    // processEvents() alone can leave deferred deletions waiting, so they are sent first; the old
    // parts are gone before the new ones are laid out.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  // Declared before the bar, whose initialiser calls vm() and so dereferences the harness. Members
  // are destroyed in reverse, so the bar goes while its view model still exists.
  testkit::ViewModelHarness harness;
  ChannelBarView bar{vm()};
  QImage image;
};

TEST_F(ChannelBarViewTest, FourEqualCardsOnePointApartAboveTheInspector) {
  ASSERT_EQ(bar.cardCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(card(i).width(), 200);
    // A step is the card's width plus the gap: the cards start at 0, 201, 402 and 603, and the
    // last one ends at 803.
    EXPECT_EQ(card(i).x(), i * 201);
    EXPECT_EQ(card(i).y(), 0);
  }
  EXPECT_EQ(colorAt(image, {200.5, 20}), Palette::panel);  // the gap
  EXPECT_EQ(inspector().height(), 36);
  // The selected channel's envelope line follows the inspector and ends the bar.
  EXPECT_EQ(bar.envelope()->y(), inspector().geometry().bottom() + 1);
  // QRect::bottom() is the last row inside the rectangle, so one is added to reach the first row
  // below. From the top the order is cards, sounds, inspector, envelope, wave editor, with no
  // space between them.
  EXPECT_EQ(bar.waveEditor()->y(), bar.envelope()->geometry().bottom() + 1);
  EXPECT_EQ(bar.waveEditor()->geometry().bottom() + 1, bar.height()) << "the wave editor's room, kept for every channel";
  EXPECT_EQ(bar.sounds()->y(), card(0).height());
  EXPECT_EQ(inspector().y(), bar.sounds()->geometry().bottom() + 1);
}

// The expected values are sums of padding, part sizes and gaps. On a card 200 wide the name starts
// at 26 and the toggle ends at 188; the volume bar is 176 wide and starts at row 38, and its label
// starts at row 55.
TEST_F(ChannelBarViewTest, CardPartsSitInThePaddingAndRows) {
  const ChannelCard& first = card(0);
  EXPECT_EQ(first.colourSquare()->geometry(), QRect(12, first.colourSquare()->y(), 8, 8));
  EXPECT_EQ(first.muteToggle()->size(), QSize(26, 22));
  EXPECT_EQ(first.muteToggle()->geometry().right() + 1, first.width() - 12);
  EXPECT_EQ(first.muteToggle()->y(), 9);
  EXPECT_EQ(first.nameLabel()->x(), 12 + 8 + 6);
  EXPECT_EQ(first.nameLabel()->font().pixelSize(), 11);
  EXPECT_EQ(first.volumeBar()->geometry(), QRect(12, 9 + 22 + 7, first.width() - 24, 10));
  EXPECT_EQ(first.volumeLabel()->y(), first.volumeBar()->geometry().bottom() + 1 + 7);
  EXPECT_EQ(first.volumeLabel()->geometry().right() + 1, first.width() - 12);
  EXPECT_EQ(first.volumeLabel()->geometry().bottom() + 1, first.height() - 9);
}

TEST_F(ChannelBarViewTest, DefaultSongShowsTheFourChannelsWithTheFirstSelected) {
  const char* const names[] = {"PULSE 1", "PULSE 2", "WAVE", "NOISE"};
  const char* const volumes[] = {"11 / 15", "11 / 15", "11 / 15", "13 / 15"};
  const QColor accents[] = {yellow, cyan, violet, coral};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool selected = i == 0;
    const ChannelCard& c = card(i);
    EXPECT_EQ(c.isSelected(), selected);
    EXPECT_EQ(c.nameLabel()->displayText(), names[i]);
    EXPECT_EQ(c.nameLabel()->color(), selected ? Palette::text : Palette::textDim);
    EXPECT_EQ(c.volumeLabel()->text(), volumes[i]);
    EXPECT_EQ(c.colourSquare()->fill(), accents[i]);
    EXPECT_EQ(c.volumeBar()->accent(), accents[i]);
    EXPECT_EQ(c.muteToggle()->toolTip(), "Mute");
    EXPECT_EQ(c.muteIcon()->color(), Palette::textDim);
    const int x = c.x();
    // Column 5.5 lies inside the border but before the parts that start at 12, so only the card's
    // own fill is found there.
    EXPECT_EQ(colorAt(image, {x + 5.5, 50}), selected ? Palette::background : Palette::panel);
    EXPECT_EQ(colorAt(image, {x + 5.5, 1.5}), selected ? accents[i] : Palette::panel);  // the top bar
    // The selected border is translucent and mixes with the card's background, so it is compared
    // through near(), while opaque colours must match exactly.
    const QColor border = selected ? blend(accents[i], 0.6, Palette::background) : Palette::line;
    EXPECT_TRUE(near(colorAt(image, {x + 0.5, 50}), border)) << colorAt(image, {x + 0.5, 50}).name().toStdString();
    EXPECT_TRUE(near(colorAt(image, {x + 199.5, 50}), border));
  }
  // Eleven of fifteen cells lit in yellow, the rest unlit.
  const QImage volume = card(0).volumeBar()->grab().toImage();
  // Fourteen one-point gaps leave 162 of the 176 points for fifteen cells, 10.8 each. The eleventh
  // cell is centred at 10 * 11.8 + 5.4 = 123.4 and the twelfth at 135.2, one on each side of the
  // edge between lit and unlit.
  const qreal cell = (volume.width() - 14) / 15.0;
  EXPECT_EQ(colorAt(volume, {10 * (cell + 1) + cell / 2, 5}), yellow);
  EXPECT_EQ(colorAt(volume, {11 * (cell + 1) + cell / 2, 5}), Palette::line);
}

TEST_F(ChannelBarViewTest, ClickOnACardSelectsItsChannelAlsoWhenSelected) {
  // The repeated 3 is the click on a card already selected. Ending on 0 leaves card 2 unselected,
  // so the abandoned press below would show if it counted.
  const int order[] = {3, 3, 1, 0};
  for (const int index : order) {
    SCOPED_TRACE(index);
    clickCard(index);
    settle();
    EXPECT_EQ(vm().selectedChannelIndex(), index);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(card(i).isSelected(), i == index);
    EXPECT_EQ(card(index).nameLabel()->color(), Palette::text);
  }
  // A press that ends outside the card is no click.
  testkit::press(card(2), {10, 4});
  testkit::release(card(2), {-20, 4});
  EXPECT_EQ(vm().selectedChannelIndex(), 0);
}

TEST_F(ChannelBarViewTest, MuteToggleDimsTheChannelWithoutSelectingItsCard) {
  ChannelCard& wave = card(2);
  clickCentre(*wave.muteToggle());
  ASSERT_TRUE(vm().project().channels[2].muted);
  // The toggle lies inside the card, so its click must not reach the card as well.
  EXPECT_EQ(vm().selectedChannelIndex(), 0);
  EXPECT_FALSE(wave.isSelected());
  EXPECT_EQ(wave.colourSquare()->fill(), Palette::withOpacity(violet, 0.3));
  EXPECT_EQ(wave.volumeBar()->accent(), Palette::line);
  EXPECT_EQ(wave.muteIcon()->color(), coral);
  EXPECT_EQ(wave.muteToggle()->toolTip(), "Unmute");
  const QImage muted = testkit::renderWidget(bar);
  // Taken once and used for both pictures, which relies on the toggle staying in place when the
  // channel is muted and unmuted.
  const QPoint toggle = wave.muteToggle()->mapTo(&bar, QPoint(0, 0));
  EXPECT_EQ(colorAt(muted, toggle + QPointF(0.5, 10)), coral);
  EXPECT_EQ(colorAt(muted, toggle + QPointF(2.5, 2.5)), Palette::well);
  // The crossed speaker: glyph pixel (7, 3) is lit, (6, 1) is not.
  EXPECT_EQ(colorAt(muted, toggle + QPointF(4 + 15, 4 + 7)), coral);
  // The icon starts 4 points in and draws a glyph pixel as 2 by 2 points, so pixel (7, 3) is
  // centred at (4 + 15, 4 + 7) and pixel (6, 1) at (4 + 13, 4 + 3).
  EXPECT_EQ(colorAt(muted, toggle + QPointF(4 + 13, 4 + 3)), Palette::well);
  const QPoint square = wave.colourSquare()->mapTo(&bar, QPoint(0, 0));
  // The card is not selected, so the panel colour is what shows through the translucent square.
  EXPECT_TRUE(near(colorAt(muted, square + QPointF(4, 4)), blend(violet, 0.3, Palette::panel)));

  clickCentre(*wave.muteToggle());
  EXPECT_FALSE(vm().project().channels[2].muted);
  EXPECT_EQ(wave.muteIcon()->color(), Palette::textDim);
  EXPECT_EQ(wave.muteToggle()->toolTip(), "Mute");
  EXPECT_EQ(wave.colourSquare()->fill(), violet);
  EXPECT_EQ(wave.volumeBar()->accent(), violet);
  const QImage audible = testkit::renderWidget(bar);
  EXPECT_EQ(colorAt(audible, toggle + QPointF(0.5, 10)), Palette::line);
  // The same two points swap roles: the plain speaker lights (6, 1) and leaves (7, 3) dark.
  // Together they tell the two glyphs apart, which a change of colour alone would not.
  EXPECT_EQ(colorAt(audible, toggle + QPointF(4 + 13, 4 + 3)), Palette::textDim);
  EXPECT_EQ(colorAt(audible, toggle + QPointF(4 + 15, 4 + 7)), Palette::well);
  EXPECT_EQ(vm().undoStack().size(), 2u);
}

TEST_F(ChannelBarViewTest, VolumeDragSetsLevelsWithinRangeWithoutSelectingTheCard) {
  ChannelCard& pulse2 = card(1);
  VolumeBar& volume = *pulse2.volumeBar();
  const qreal cell = volume.width() / 15.0;
  struct Step {
    qreal x;
    int64_t level;
  };
  // A position counts for the cell it falls in: 4.5 and 4.6 cells both give 5, and one point from
  // the left edge already gives 1. A drag may leave the widget, so positions outside are held to 0
  // and 15.
  const Step steps[] = {{0, 0}, {-30, 0}, {cell * 4.5, 5}, {cell * 4.6, 5}, {volume.width() + 400.0, 15}, {1, 1}};
  // The press already sets level 0, so the first two moves find nothing to change.
  testkit::press(volume, {steps[0].x, 5});
  for (const auto& [x, level] : steps) {
    SCOPED_TRACE(x);
    testkit::moveHeld(volume, {x, 5});
    EXPECT_EQ(vm().project().channels[1].volume, level);
    EXPECT_EQ(volume.value(), level);
  }
  testkit::release(volume, {1, 5});
  EXPECT_EQ(pulse2.volumeLabel()->text(), "1 / 15");
  EXPECT_EQ(vm().selectedChannelIndex(), 0);
  // 0 (press), 5, 15, 1: equal levels in a row add nothing.
  EXPECT_EQ(vm().undoStack().size(), 4u);
}

// What the inspector should show once a channel's card is clicked. `selected` is a position in
// `options`, so 2 among the duties means 50%.
struct InspectorCase {
  int index;
  const char* name;
  QColor accent;
  const char* caption;
  QStringList options;
  int selected;
};

TEST_F(ChannelBarViewTest, InspectorOffersTheSelectedChannelsTimbre) {
  const InspectorCase cases[] = {
      {0, "PULSE 1", yellow, "Duty", {"12.5%", "25%", "50%", "75%"}, 2},
      {1, "PULSE 2", cyan, "Duty", {"12.5%", "25%", "50%", "75%"}, 1},
      {2, "WAVE", violet, "Preset", {"TRIANGLE", "SOFT", "HOLLOW"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickCard(c.index);
    settle();
    EXPECT_EQ(inspector().nameLabel()->text(), c.name);
    EXPECT_EQ(inspector().nameLabel()->color(), c.accent);
    EXPECT_EQ(inspector().caption()->text(), c.caption);
    // Fatal, because the lines below dereference the picker.
    ASSERT_NE(inspector().picker(), nullptr);
    EXPECT_EQ(segmentTexts(*inspector().picker()), c.options);
    EXPECT_EQ(inspector().picker()->selectedIndex(), c.selected);
    EXPECT_EQ(inspector().picker()->segment(c.selected)->accent(), c.accent);
    EXPECT_TRUE(inspector().kitLabels().empty());
  }
}

TEST_F(ChannelBarViewTest, NoiseInspectorListsTheKitWithoutAControl) {
  clickCard(3);
  settle();
  EXPECT_EQ(inspector().nameLabel()->text(), "NOISE");
  EXPECT_EQ(inspector().nameLabel()->color(), coral);
  EXPECT_EQ(inspector().caption()->displayText(), "KIT");
  // No picker is the normal state for this channel, so code that calls picker() has to allow for
  // null.
  EXPECT_EQ(inspector().picker(), nullptr);
  const QStringList drums{"KICK", "SNARE", "HAT", "NOISE"};
  ASSERT_EQ(inspector().kitLabels().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const PixelLabel& label = *inspector().kitLabels()[static_cast<size_t>(i)];
    EXPECT_EQ(label.text(), drums[i]);
    EXPECT_EQ(label.color(), Palette::textDim);
    // With that attribute set, Qt would pass mouse events by the label and a press would never
    // reach it.
    EXPECT_FALSE(label.testAttribute(Qt::WA_TransparentForMouseEvents)) << "it sounds its drum";
    if (i > 0) {
      // right() is the last column inside a label, hence the further - 1 to get the free space
      // between two names.
      EXPECT_EQ(label.x() - inspector().kitLabels()[static_cast<size_t>(i - 1)]->geometry().right() - 1, 10);
    }
  }
  EXPECT_EQ(inspector().caption()->geometry().right() + 1 + 12, inspector().kitLabels()[0]->x());
}

// A drum of the musician's own joins the kit, under the name it was given.
TEST_F(ChannelBarViewTest, TheKitFollowsTheDrumSet) {
  clickCard(3);
  // The new drum becomes the current sound and rename() works on the current one, so the order
  // matters.
  vm().instruments().add();
  vm().instruments().rename("clap");
  settle();
  ASSERT_EQ(inspector().kitLabels().size(), 5u);
  EXPECT_EQ(inspector().kitLabels()[4]->displayText(), "CLAP");
  EXPECT_EQ(inspector().kitLabels()[0]->text(), "KICK");
}

// Each drum name sounds exactly what an audition of its drum row sounds (a
// second view model auditions the same drums in step, as the noise voice
// carries its state from one sound to the next).
TEST_F(ChannelBarViewTest, PressingADrumNameSoundsThatDrumUntilReleased) {
  clickCard(3);
  settle();
  // Both devices must render the same amounts at the same points of the sequence, or the noise
  // would drift apart and the exact comparison would fail.
  testkit::ViewModelHarness reference;
  reference.vm->setSelectedChannelIndex(3);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    PixelLabel& label = *inspector().kitLabels()[i];
    testkit::press(label, QRectF(label.rect()).center());
    harness.device->render(2048);
    const std::vector<float> heard = harness.device->left();
    testkit::release(label, QRectF(label.rect()).center());
    reference.vm->audition(static_cast<int64_t>(i));
    reference.device->render(2048);
    reference.vm->endAudition();
    EXPECT_EQ(heard, reference.device->left());
    // Keeps two silent buffers from passing as equal sound.
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.01f);
    // 200 blocks of 512 give the release 102400 samples to fade before the next drum; the
    // reference renders as many to stay in step.
    for (int block = 0; block < 200; ++block) {  // the release dies away
      harness.device->render(512);
      reference.device->render(512);
    }
    EXPECT_EQ(*std::max_element(harness.device->left().begin(), harness.device->left().end()), 0.0f);
  }
}

TEST_F(ChannelBarViewTest, InspectorLineIsPaddedDarkAndRuledOnTop) {
  const QImage line = testkit::renderWidget(bar);
  const int top = inspector().y();
  EXPECT_EQ(colorAt(line, {300, top + 0.5}), Palette::line);
  EXPECT_EQ(colorAt(line, {300, top + 1.5}), Palette::background);
  EXPECT_EQ(inspector().nameLabel()->x(), 12);
  // Worked out from the name's right edge, so the divider is expected to move with the width of
  // the name.
  const int dividerX = inspector().nameLabel()->geometry().right() + 1 + 12;
  // 1 × 18, centred in the 36-point line.
  EXPECT_EQ(colorAt(line, {dividerX + 0.5, top + 9.5}), Palette::line);
  // The divider leaves (36 - 18) / 2 = 9 rows free above it and so covers rows 9 to 26. The probes
  // at 9.5 and 26.5 hit its ends; those at 8.5 and 27.5 lie just outside.
  EXPECT_EQ(colorAt(line, {dividerX + 0.5, top + 26.5}), Palette::line);
  EXPECT_EQ(colorAt(line, {dividerX + 0.5, top + 8.5}), Palette::background);
  EXPECT_EQ(colorAt(line, {dividerX + 0.5, top + 27.5}), Palette::background);
  EXPECT_EQ(colorAt(line, {dividerX + 1.5, top + 18.0}), Palette::background);
  EXPECT_EQ(inspector().caption()->x(), dividerX + 1 + 12);
}

TEST_F(ChannelBarViewTest, PickerClicksWriteToTheSelectedChannel) {
  clickCard(1);
  settle();
  clickCentre(*inspector().picker()->segment(3));
  EXPECT_EQ(vm().project().channels[1].duty, Duty::d75);
  EXPECT_EQ(vm().project().channels[0].duty, Duty::d50);
  EXPECT_EQ(inspector().picker()->selectedIndex(), 3);
  EXPECT_EQ(vm().undoStack().size(), 1u);
  // The selected segment again: the operation runs, changes nothing, and the picker stays.
  PixelSegmentRow* const picker = inspector().picker();
  clickCentre(*picker->segment(3));
  settle();
  EXPECT_EQ(vm().undoStack().size(), 1u);
  EXPECT_EQ(inspector().picker(), picker);
  EXPECT_EQ(picker->selectedIndex(), 3);

  clickCard(2);
  settle();
  clickCentre(*inspector().picker()->segment(2));
  EXPECT_EQ(vm().project().channels[2].wave, WavePreset::hollow);
  // Takes back the hollow preset, so the picker has to follow a change that did not come from a
  // click on it.
  vm().undo();
  EXPECT_EQ(inspector().picker()->selectedIndex(), 0);
}

}  // namespace
}  // namespace varkoon
