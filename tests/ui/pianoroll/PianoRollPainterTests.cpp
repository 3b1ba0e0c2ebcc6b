#include "ui/pianoroll/PianoRollPainter.hpp"

#include <gtest/gtest.h>

#include <QPainter>

#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testing::makeNote;
using testing::near;
using testing::over;

// A pane 1090 wide gives 16 points per tick at 4 bars, so lines fall on whole pixels.
class PianoRollPainterTest : public testing::PianoRollFixture {
 protected:
  PianoRollPainterTest() : PianoRollFixture(song()) {}

  static Project song() {
    Project project;
    project.channels[0].notes = {makeNote(72, 2, 2), makeNote(60, 20, 4)};
    project.channels[1].notes = {makeNote(80, 10, 2)};
    project.channels[3].notes = {makeNote(84, 40, 2), makeNote(1, 40, 2)};
    return project;
  }

  QImage paint(int64_t channel = 0, int height = 600) {
    showPane(1090, height, channel);
    return testing::renderWidget(*view->canvas());
  }

  const QColor wellLine = over(Palette::well, Palette::line, 0.4);
};

TEST_F(PianoRollPainterTest, RowBandsAndRowLines) {
  const QImage image = paint();
  EXPECT_TRUE(near(testing::colorAt(image, {8, 37}), Palette::background));  // row 2, A#6
  EXPECT_TRUE(near(testing::colorAt(image, {8, 52}), Palette::well));        // row 3, A6
  EXPECT_TRUE(near(testing::colorAt(image, {8, 45}), wellLine));              // line between rows 2 and 3
  EXPECT_TRUE(near(testing::colorAt(image, {8, 0}), Palette::well));          // none at the top edge
  EXPECT_TRUE(near(testing::colorAt(image, {8, 914}), Palette::well));        // nor at the bottom (C2 is white)
}

TEST_F(PianoRollPainterTest, GridBeatAndBarLines) {
  const QImage image = paint();
  const QColor step = over(Palette::well, Palette::line, 0.35);
  const QColor beat = over(step, Palette::line, 0.8);
  const QColor bar = over(beat, Palette::textDim, 0.65);
  const struct {
    double x;
    QColor color;
  } cases[] = {{16.5, step},
               {64.5, beat},
               {256.5, bar},
               {1023.5, over(Palette::well, Palette::textDim, 0.65)},  // the last bar line lies inside
               {960.5, beat},
               {24, Palette::well}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_TRUE(near(testing::colorAt(image, {c.x, 52}), c.color));
  }
}

TEST_F(PianoRollPainterTest, NoteBodyEndHandleAndSelectionOutline) {
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  const Uuid first = vm.project().channels[0].notes[0].id;
  QImage image = paint();
  // Note at tick 2, length 2, pitch 72: x 32 to 64, y 360 to 375.
  EXPECT_TRUE(near(testing::colorAt(image, {40, 367}), accent));
  EXPECT_TRUE(near(testing::colorAt(image, {62.5, 367}), over(accent, Palette::background, 0.45)));
  EXPECT_TRUE(near(testing::colorAt(image, {40, 360.5}), wellLine));  // the gap above the body
  vm.setSelection({first});
  image = testing::renderWidget(*view->canvas());
  EXPECT_TRUE(near(testing::colorAt(image, {40, 360.5}), Palette::text));
  EXPECT_TRUE(near(testing::colorAt(image, {40, 374.5}), Palette::text));
  EXPECT_TRUE(near(testing::colorAt(image, {40, 367}), accent));
  // The unselected note keeps no outline.
  EXPECT_TRUE(near(testing::colorAt(image, {340, 540.5}), wellLine));
}

TEST_F(PianoRollPainterTest, GhostsOnlyForTheOtherMelodicChannels) {
  const QImage image = paint();
  // pulse2 at tick 10, pitch 80 (row 16, a black key): drawn at 0.2 over the band.
  EXPECT_TRUE(near(testing::colorAt(image, {170, 247}),
                   over(Palette::background, Palette::accent(ChannelKind::pulse2), 0.2)));
  EXPECT_TRUE(near(testing::colorAt(image, {170, 241.5}), Palette::background));  // shrunk by 2
  // The noise note at pitch 84 is never a ghost.
  EXPECT_TRUE(near(testing::colorAt(image, {648, 187}), Palette::well));
}

TEST_F(PianoRollPainterTest, DrumLayoutBandsOddRowsAndShowsNoGhosts) {
  const QImage image = paint(3, 400);  // rows of 100
  EXPECT_TRUE(near(testing::colorAt(image, {24, 30}), Palette::well));
  EXPECT_TRUE(near(testing::colorAt(image, {8, 150}), Palette::background));
  EXPECT_TRUE(near(testing::colorAt(image, {8, 350}), Palette::background));
  EXPECT_TRUE(near(testing::colorAt(image, {170, 50}), Palette::well));  // pulse2's note is no ghost here
  EXPECT_TRUE(near(testing::colorAt(image, {648, 150}), Palette::accent(ChannelKind::noise)));  // snare note
}

TEST_F(PianoRollPainterTest, PlayheadIsATwoPointBar) {
  QImage image = paint();
  EXPECT_TRUE(near(testing::colorAt(image, {1.5, 52}), Palette::well));
  vm.play();
  harness.device->render(64);
  harness.clock->advance(1.0 / 60);
  ASSERT_EQ(vm.playhead(), 0);
  image = testing::renderWidget(*view->canvas());
  EXPECT_TRUE(near(testing::colorAt(image, {1.5, 52}), over(Palette::well, Palette::text, 0.85)));
  EXPECT_TRUE(near(testing::colorAt(image, {2.5, 52}), Palette::well));
}

TEST_F(PianoRollPainterTest, BarNumbersSitOnEveryCRowAtEachBar) {
  const QImage image = paint();
  const auto inked = [&](double x0, double cy) {
    int count = 0;
    for (int y = static_cast<int>(cy) - 5; y <= static_cast<int>(cy) + 5; ++y)
      for (int x = static_cast<int>(x0) + 3; x <= static_cast<int>(x0) + 12; ++x)
        count += image.pixelColor(x, y).lightness() > Palette::line.lightness() + 10 ? 1 : 0;
    return count;
  };
  for (const int bar : {0, 1, 2, 3}) {
    for (int row = 0; row < 61; row += 12) {
      SCOPED_TRACE(::testing::Message() << "bar " << bar << " row " << row);
      EXPECT_GT(inked(bar * 256, row * 15 + 7.5), 4);
    }
    EXPECT_EQ(inked(bar * 256, 3 * 15 + 7.5), 0);  // not on other rows
  }
}

// Partial repaints must give exactly the pixels of a full one.
TEST(PianoRollPainter, ADirtyRectanglePaintsWhatAFullPaintPaints) {
  testing::ViewModelHarness harness;
  ProjectViewModel& vm = *harness.vm;
  vm.setBars(16);
  for (int i = 0; i < 300; ++i) vm.addNote(36 + (i * 7) % 61, (i * 13) % 256);
  vm.setSelectedChannelIndex(1);
  for (int i = 0; i < 300; ++i) vm.addNote(36 + (i * 5) % 61, (i * 11) % 256);
  vm.setSelection({vm.selectedChannel().notes[3].id, vm.selectedChannel().notes[40].id});
  const auto g = PianoRollGeometry::make(vm.project(), 1, {1066, 600}, 1.3);
  const QSize size(static_cast<int>(std::ceil(g.gridWidth())), static_cast<int>(g.gridHeight()));
  const auto render = [&](const QRect& dirty) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRect(dirty);
    paintPianoRoll(painter, vm, g, dirty);
    return image;
  };
  const QImage full = render(QRect(QPoint(), size));
  for (const QRect& dirty : {QRect(0, 0, 500, 300), QRect(333, 177, 411, 263), QRect(1200, 600, 700, 315),
                             QRect(static_cast<int>(g.x(37)), 0, 3, size.height())}) {
    SCOPED_TRACE(::testing::Message() << dirty.x() << "," << dirty.y() << " " << dirty.width() << "x" << dirty.height());
    EXPECT_TRUE(testing::samePixels(render(dirty).copy(dirty), full.copy(dirty)));
  }
}

}  // namespace
}  // namespace varkoon
