/*
 * Renders the key column of a piano roll and compares its rows, pixel by pixel, with rows drawn
 * here from their parts; then it presses and plays keys to check what sounds and what lights up. A
 * reference row and the row cut from the column both lack the last pixel column, where a line runs
 * down the edge and is checked by itself. Each test calls showPane first and only then asks the
 * view for its column.
 */
#include "ui/pianoroll/KeyColumn.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::near;

// One key row as it should look, drawn from its parts.
QImage expectedRow(QSizeF size, QColor background, const QString& label, Qt::Alignment alignment, double size9or10,
                   QColor labelColor, QColor bottomLine) {
  QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);  // a whole row, hairline included
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF rect(QPointF(), size);
  painter.fillRect(rect, background);
  // Names on the right end 6 before the edge, names on the left start 8 in.
  const QRectF inset = alignment.testFlag(Qt::AlignRight) ? rect.adjusted(0, 0, -6, 0) : rect.adjusted(8, 0, 0, 0);
  if (!label.isEmpty()) drawPixelLabel(painter, inset, alignment | Qt::AlignVCenter, label, size9or10, labelColor);
  // Drawn last, so the line lies over both the background and the label.
  painter.fillRect(QRectF(0, size.height() - 1, size.width(), 1), bottomLine);
  // A row 66 wide becomes 65 here, the same size that rowOf cuts.
  return image.copy(0, 0, image.width() - 1, image.height());
}

// The column's rows without the hairline along its right edge.
QImage rowOf(const QImage& column, const QRectF& row) {
  return column.copy(QRectF(row.topLeft(), QSizeF(row.width() - 1, row.height())).toRect());
}

class KeyColumnTest : public testkit::PianoRollFixture {};

TEST_F(KeyColumnTest, MelodicRowsShowKeysNamesAndLines) {
  showPane(1066, 600);
  KeyColumn& keys = *view->keyColumn();
  // 61 rows of 15 make 915.
  EXPECT_EQ(keys.size(), QSize(66, 915));
  const QImage image = testkit::renderWidget(keys);
  const QColor softLine = Palette::withOpacity(Palette::line, 0.35);
  // Row r holds pitch 96 - r: row 24 is 72, a C, and row 55 is 41, an F. Only C and F carry a
  // name, the C in brighter text and with the full line below it. The rows with an empty label are
  // the other white keys.
  const struct {
    int row;
    QString label;
    QColor labelColor;
  } rows[] = {{0, "C7", Palette::text},     {60, "C2", Palette::text},    {24, "C5", Palette::text},
              {55, "F2", Palette::textDim}, {7, "F6", Palette::textDim},  {1, "", {}},
              {3, "", {}},                  {8, "", {}},                  {37, "", {}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const bool isC = r.label.startsWith('C');
    const QImage expected = expectedRow({66, 15}, Palette::panel, r.label, Qt::AlignRight, 9, r.labelColor,
                                        isC ? Palette::line : softLine);
    EXPECT_TRUE(testkit::samePixels(rowOf(image, keys.keyRow(r.row)), expected));
  }
  // Black keys: well background, no label, faint line.
  for (const int row : {2, 4, 6, 9, 11}) {  // A#6, G#6, F#6, D#6, C#6
    SCOPED_TRACE(row);
    const QImage expected = expectedRow({66, 15}, Palette::well, "", Qt::AlignRight, 9, {},
                                        softLine);
    EXPECT_TRUE(testkit::samePixels(rowOf(image, keys.keyRow(row)), expected));
  }
  EXPECT_TRUE(testkit::allPixels(image, {65, 0, 1, 915}, Palette::line));
}

TEST_F(KeyColumnTest, DrumRowsNameTheDrumsFromTheLeft) {
  // Channel 3 holds the drums. Its four rows share the pane's 400, so each is 100 high.
  showPane(1066, 400, 3);
  KeyColumn& keys = *view->keyColumn();
  EXPECT_EQ(keys.size(), QSize(66, 400));
  const QImage image = testkit::renderWidget(keys);
  const char* names[] = {"KICK", "SNARE", "HAT", "NOISE"};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const QImage expected =
        expectedRow({66, 100}, Palette::panel, names[row], Qt::AlignLeft, 10, Palette::text, Palette::line);
    EXPECT_TRUE(testkit::samePixels(rowOf(image, keys.keyRow(row)), expected));
  }
  EXPECT_TRUE(testkit::allPixels(image, {65, 0, 1, 400}, Palette::line));
}

// Drums of the musician's own get rows of their own, named as they are now.
TEST_F(KeyColumnTest, TheDrumRowsFollowTheDrumSet) {
  // Just high enough for seven rows at 46: the four drums there already and the three added below.
  showPane(1066, 7 * 46, 3);
  KeyColumn& keys = *view->keyColumn();
  for (int i = 0; i < 3; ++i) vm.instruments().add();
  // The column takes its new rows in an event-loop turn, so it is rendered only after one.
  QApplication::processEvents();
  // Renames the drum added last, which is why row 6 is the one compared.
  vm.instruments().rename("clap");
  QApplication::processEvents();
  EXPECT_EQ(keys.height(), 7 * 46);
  const QImage image = testkit::renderWidget(keys);
  const QImage expected =
      expectedRow({66, 46}, Palette::panel, "clap", Qt::AlignLeft, 10, Palette::text, Palette::line);
  EXPECT_TRUE(testkit::samePixels(rowOf(image, keys.keyRow(6)), expected));
}

TEST_F(KeyColumnTest, PressingAKeyAuditionsItsPitchWithoutEditing) {
  // Pitch is again 96 - row: 27 gives 69 and 51 gives 45. The drum has no pitch to measure, so -1
  // skips both pitch-related checks.
  const struct {
    size_t channel;
    int row;
    double pitch;  // -1: a drum, not a tone
  } cases[] = {{0, 24, 72}, {0, 27, 69}, {2, 51, 45}, {3, 2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "channel " << c.channel << ", row " << c.row);
    showPane(1066, 600, c.channel);
    KeyColumn& keys = *view->keyColumn();
    const Project before = vm.project();
    testkit::press(keys, keys.keyRow(c.row).center());
    const auto held = listen(20);
    // The sound must start with the very first sample after the press.
    EXPECT_EQ(testkit::firstSound(held), 0u);
    if (c.pitch > 0) {
      EXPECT_TRUE(tonePitch(held, static_cast<int64_t>(c.pitch)));
    }
    testkit::release(keys, keys.keyRow(c.row).center());
    if (c.pitch > 0) {
      // 0.03 × 44100 is 1323 samples: a released tone has to be silent within 30 ms, give or take
      // one sample.
      EXPECT_LE(testkit::endOfSound(listen(10)), static_cast<size_t>(0.03 * 44100) + 1) << "released";
    }
    (void)listen(40);
    // Listening to a key leaves neither a note nor an undo step.
    EXPECT_EQ(vm.project(), before);
    EXPECT_FALSE(vm.canUndo());
  }
}

// A sounding key takes the channel's colour, its name dark on it.
TEST_F(KeyColumnTest, KeysSoundingLightUpInTheChannelsColour) {
  constexpr uint32_t keyE = 18, keyC = 46;  // E4, and the hat on the drums
  const struct {
    size_t channel;
    uint32_t code;
    int64_t pitch;
  } cases[] = {{0, keyE, 64}, {2, keyE, 64}, {3, keyC, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    showPane(1066, 600, c.channel);
    KeyColumn& keys = *view->keyColumn();
    // The row comes from the layout, as the two differ: pitch 64 is row 32 on the melodic keys,
    // drum 2 is row 2.
    const QRectF lit = keys.keyRow(static_cast<int>(view->layout().rowOfPitch(c.pitch)));
    // The row just below must stay unlit, so the colour marks one key and not the whole column.
    const QRectF other = keys.keyRow(static_cast<int>(view->layout().rowOfPitch(c.pitch)) + 1);
    const QPointF spot(10, 5);  // clear of the names
    vm.liveInput().pianoKeyDown(c.code, false);
    const QImage image = testkit::renderWidget(keys);
    const QColor accent = Palette::accent(vm.selectedChannel().kind);
    EXPECT_TRUE(near(testkit::colorAt(image, lit.topLeft() + spot), accent));
    EXPECT_FALSE(near(testkit::colorAt(image, other.topLeft() + spot), accent));
    vm.liveInput().releasePianoKeys();
    // Rendered afresh, since the earlier image still shows the key held.
    EXPECT_FALSE(near(testkit::colorAt(testkit::renderWidget(keys), lit.topLeft() + spot), accent));
  }
}

}  // namespace
}  // namespace varkoon
