#include "ui/pianoroll/PianoRollPainter.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <random>

#include "audio/SoundingEnd.hpp"
#include "ui/widgets/PixelFont.hpp"

#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;
using testkit::near;
using testkit::over;

// A pane 1090 wide gives 16 points per tick at 4 bars, so lines fall on whole pixels.
class PianoRollPainterTest : public testkit::PianoRollFixture {
 protected:
  PianoRollPainterTest() : PianoRollFixture(song()) {}

  static Project song() {
    Project project;
    project.channels[0].notesToEdit(0) = {makeNote(72, 2, 2), makeNote(60, 20, 4)};
    project.channels[1].notesToEdit(0) = {makeNote(80, 10, 2)};
    project.channels[3].notesToEdit(0) = {makeNote(84, 40, 2), makeNote(1, 40, 2)};
    return project;
  }

  QImage paint(size_t channel = 0, int height = 600) {
    showPane(1090, height, channel);
    return testkit::renderWidget(*view->canvas());
  }

  const QColor wellLine = over(Palette::well, Palette::line, 0.4);
};

TEST_F(PianoRollPainterTest, RowBandsAndRowLines) {
  const QImage image = paint();
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 37}), Palette::background));  // row 2, A#6
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 52}), Palette::well));        // row 3, A6
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 45}), wellLine));              // line between rows 2 and 3
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 0}), Palette::well));          // none at the top edge
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 914}), Palette::well));        // nor at the bottom (C2 is white)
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
    EXPECT_TRUE(near(testkit::colorAt(image, {c.x, 52}), c.color));
  }
}

TEST_F(PianoRollPainterTest, NoteBodyEndHandleAndSelectionOutline) {
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  const Uuid first = vm.project().channels[0].pattern(0).notes[0].id;
  QImage image = paint();
  // Note at tick 2, length 2, pitch 72: x 32 to 64, y 360 to 375.
  EXPECT_TRUE(near(testkit::colorAt(image, {40, 367}), accent));
  EXPECT_TRUE(near(testkit::colorAt(image, {62.5, 367}), over(accent, Palette::background, 0.45)));
  EXPECT_TRUE(near(testkit::colorAt(image, {40, 360.5}), wellLine));  // the gap above the body
  vm.setSelection({first});
  image = testkit::renderWidget(*view->canvas());
  EXPECT_TRUE(near(testkit::colorAt(image, {40, 360.5}), Palette::text));
  EXPECT_TRUE(near(testkit::colorAt(image, {40, 374.5}), Palette::text));
  EXPECT_TRUE(near(testkit::colorAt(image, {40, 367}), accent));
  // The unselected note keeps no outline.
  EXPECT_TRUE(near(testkit::colorAt(image, {340, 540.5}), wellLine));
}

// Points derived from the geometry: the note rectangles of a cut-short note,
// a selected one, and one sitting where bar 2's number is drawn.
TEST_F(PianoRollPainterTest, CutShortRestIsAnOutlineTheRingIsBrightAndBarNumbersStayBeneath) {
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  {
    auto edit = vm.beginEdit();
    edit.updateNote(vm.notes(0)[1].id, 60, 20, 12);  // cut at 26 by the note below
  }
  vm.addNote(84, 26);   // C6, a label row
  vm.addNote(84, 16);   // at bar 2's start, over its number
  vm.setSelection({vm.notes(0)[0].id});
  const QImage image = paint();
  const PianoRollGeometry g = view->canvas()->layout();
  const Note& cut = vm.notes(0)[1];
  const QRectF rect = g.noteRect(cut);
  const double cy = rect.center().y();
  EXPECT_TRUE(near(testkit::colorAt(image, {g.x(23), cy}), accent)) << "sounding part filled";
  EXPECT_FALSE(near(testkit::colorAt(image, {g.x(29), cy}), accent, 40)) << "silent part hollow";
  EXPECT_TRUE(near(testkit::colorAt(image, {g.x(29), rect.top() + 1.5}), accent)) << "its outline";
  EXPECT_TRUE(near(testkit::colorAt(image, {g.x(29), rect.bottom() - 1.5}), accent));

  const QRectF selected = g.noteRect(vm.notes(0)[0]);
  const QColor ring = testkit::colorAt(image, {selected.center().x(), selected.top() + 0.5});
  const QColor inner = testkit::colorAt(image, {selected.center().x(), selected.top() + 2.5});
  EXPECT_TRUE(near(testkit::colorAt(image, {selected.center().x(), selected.top() + 4.5}), accent));
  EXPECT_GT(ring.lightness() - accent.lightness(), 40) << "brighter than the note";
  EXPECT_LT(inner.lightness(), 60) << "a dark line parts the ring from the note";

  const QRectF onBar = g.noteRect(vm.notes(0)[3]);
  for (double x = g.x(16) + 4; x < g.x(16) + 12; x += 1) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(near(testkit::colorAt(image, {x, onBar.center().y()}), accent)) << "no digit over the note";
  }
}

// Five notes, the channel's own sound and four further instruments: each a
// shade of its own, the further ones under a stripe of the full colour.
TEST_F(PianoRollPainterTest, NotesOfEachInstrumentHaveAShadeOfTheirOwn) {
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  for (int i = 0; i < 4; ++i) vm.instruments().add();
  for (int64_t k = 0; k <= 4; ++k) {
    vm.instruments().setCurrent(k);
    vm.addNote(66, 32 + 4 * k);
  }
  vm.setSelection({});  // no ring over the stripes
  const QImage image = paint();
  const PianoRollGeometry g = view->canvas()->layout();
  std::vector<QColor> shades;
  for (int64_t k = 0; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const QRectF body = g.noteRect(vm.notes(0)[static_cast<size_t>(2 + k)]);
    shades.push_back(testkit::colorAt(image, {body.left() + 4, body.center().y()}));
    for (size_t other = 0; other + 1 < shades.size(); ++other) EXPECT_FALSE(near(shades.back(), shades[other], 8));
    if (k > 0) {
      EXPECT_TRUE(near(testkit::colorAt(image, {body.left() + 4, body.top() + 1.5}), accent)) << "the stripe";
    }
  }
  EXPECT_TRUE(near(shades[0], accent)) << "the own sound keeps the plain colour";
}

// Note 72 at tick 2 slides to 84; note 60 at tick 20 has vibrato and a major arpeggio.
TEST_F(PianoRollPainterTest, EffectsShowASlideLineAWavyTopAndArpeggioBars) {
  const QImage plain = paint();
  auto notes = vm.project().channels[0].pattern(0).notes;
  vm.setSelection({notes[0].id});
  vm.setSlideTarget(notes[0].id, 84);
  vm.setSelection({notes[1].id});
  vm.setVibrato(3);
  vm.setArp({4, 7});
  vm.setSelection({});
  const QImage image = testkit::renderWidget(*view->canvas());
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  // The line runs from the note's start at row 72 to its end at row 84 (y 180 to 195).
  EXPECT_TRUE(near(testkit::colorAt(image, {48, 277.5}), Palette::text, 90));
  EXPECT_FALSE(near(testkit::colorAt(image, {48, 277.5}), testkit::colorAt(plain, {48, 277.5}), 30));
  // Faint bars on 64 and 67, in the note's columns only.
  for (const double y : {487.5, 442.5}) {
    const QColor bar = testkit::colorAt(image, {350, y});
    EXPECT_FALSE(near(bar, testkit::colorAt(plain, {350, y}), 10)) << y;
    EXPECT_FALSE(near(bar, accent, 30)) << y;
    EXPECT_TRUE(near(testkit::colorAt(image, {400, y}), testkit::colorAt(plain, {400, y}))) << y;
  }
  // The top edge waves: some of its pixels are no longer the note's colour.
  int changed = 0;
  for (double x = 322; x < 380; x += 1) changed += !near(testkit::colorAt(image, {x, 542}), accent, 40);
  EXPECT_GT(changed, 10);
  EXPECT_TRUE(near(testkit::colorAt(image, {350, 550}), accent));
}

TEST_F(PianoRollPainterTest, GhostsOnlyForTheOtherMelodicChannels) {
  const QImage image = paint();
  // pulse2 at tick 10, pitch 80 (row 16, a black key): drawn at 0.2 over the band.
  EXPECT_TRUE(near(testkit::colorAt(image, {170, 247}),
                   over(Palette::background, Palette::accent(ChannelKind::pulse2), 0.2)));
  EXPECT_TRUE(near(testkit::colorAt(image, {170, 241.5}), Palette::background));  // shrunk by 2
  // The noise note at pitch 84 is never a ghost.
  EXPECT_TRUE(near(testkit::colorAt(image, {648, 187}), Palette::well));
}

TEST_F(PianoRollPainterTest, DrumLayoutBandsOddRowsAndShowsNoGhosts) {
  const QImage image = paint(3, 400);  // rows of 100
  EXPECT_TRUE(near(testkit::colorAt(image, {24, 30}), Palette::well));
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 150}), Palette::background));
  EXPECT_TRUE(near(testkit::colorAt(image, {8, 350}), Palette::background));
  EXPECT_TRUE(near(testkit::colorAt(image, {170, 50}), Palette::well));  // pulse2's note is no ghost here
  EXPECT_TRUE(near(testkit::colorAt(image, {648, 150}), Palette::accent(ChannelKind::noise)));  // snare note
}

TEST_F(PianoRollPainterTest, PlayheadIsATwoPointBar) {
  QImage image = paint();
  EXPECT_TRUE(near(testkit::colorAt(image, {1.5, 52}), Palette::well));
  vm.play();
  harness.device->render(64);
  harness.clock->advance(1.0 / 60);
  ASSERT_EQ(vm.playhead(), 0);
  image = testkit::renderWidget(*view->canvas());
  EXPECT_TRUE(near(testkit::colorAt(image, {1.5, 52}), over(Palette::well, Palette::text, 0.85)));
  EXPECT_TRUE(near(testkit::colorAt(image, {2.5, 52}), Palette::well));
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

// The ten layers drawn the plain way: every rectangle of the layer list filled
// whole, antialiased, in order. Whatever shortcuts the painter takes, its
// pixels must be these.
void paintReference(QPainter& p, const ProjectViewModel& vm, const PianoRollGeometry& g) {
  const Project& project = vm.project();
  const double cw = g.cellWidth;
  const double rh = g.rowHeight;
  const double w = g.gridWidth();
  const double h = g.gridHeight();
  const int rows = g.rowCount();
  const auto noteRect = [&](const Note& note) {
    const int64_t row = g.isNoise ? note.pitch : 96 - note.pitch;
    return QRectF(static_cast<double>(note.start) * cw, static_cast<double>(row) * rh,
                  static_cast<double>(std::max<int64_t>(note.length, 1)) * cw, rh);
  };
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, w, h), Palette::well);
  for (int r = 0; r < rows; ++r)
    if (g.isNoise ? r % 2 == 1 : isBlackKey(96 - r)) p.fillRect(QRectF(0, r * rh, w, rh), Palette::background);
  for (int i = 1; i < rows; ++i) p.fillRect(QRectF(0, i * rh, w, 1), Palette::withOpacity(Palette::line, 0.4));
  for (int64_t t = 0; t < g.totalTicks; t += g.gridStep)
    p.fillRect(QRectF(static_cast<double>(t) * cw, 0, 1, h), Palette::withOpacity(Palette::line, 0.35));
  for (int64_t t = 0; t < g.totalTicks; t += 4)
    p.fillRect(QRectF(static_cast<double>(t) * cw, 0, 1, h), Palette::withOpacity(Palette::line, 0.8));
  for (int64_t b = 0; b <= project.bars; ++b)
    p.fillRect(QRectF(std::min(static_cast<double>(16 * b) * cw, w - 1), 0, 1, h),
               Palette::withOpacity(Palette::textDim, 0.65));
  p.setFont(pixelFont(9));
  p.setPen(Palette::textDim);
  for (int64_t b = 0; b < project.bars; ++b) {
    const double x0 = static_cast<double>(16 * b) * cw;
    for (int r = 0; r < rows; ++r) {
      if (g.isNoise ? r != 0 : r % 12 != 0) continue;
      const double cy = r * rh + rh / 2;
      p.fillRect(QRectF(x0 + 1, cy - 6, 13, 12), Palette::withOpacity(Palette::well, 0.85));
      p.drawText(QRectF(x0 + 7.5 - 20, cy - 10, 40, 20), Qt::AlignCenter, QString::number(b + 1));
    }
  }
  // The other melodic channels' notes, none in the drum layout.
  const auto& channels = project.channels;
  for (size_t i = 0; i < channels.size() && !g.isNoise; ++i) {
    if (i == vm.selectedChannelIndex() || channels[i].kind == ChannelKind::noise) continue;
    const Pattern* ghost = project.cellPattern(0, i);
    if (!ghost) continue;
    for (const Note& note : ghost->notes) {
      const QRectF r = noteRect(note);
      p.fillRect(QRectF(r.x() + 0.5, r.y() + 2, r.width() - 1, r.height() - 4),
                 Palette::withOpacity(Palette::accent(channels[i].kind), 0.2));
    }
  }
  p.setBrush(Qt::NoBrush);
  const auto& notes = vm.editedNotes();
  const QColor accent = Palette::accent(vm.selectedChannel().kind);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& note = notes[i];
    // Silent from the first later start, or from its own start when a note
    // listed after it starts on the same tick.
    int64_t silent = note.start + std::max<int64_t>(note.length, 1);
    for (size_t j = 0; j < notes.size(); ++j)
      if (notes[j].start > note.start || (notes[j].start == note.start && j > i))
        silent = std::min(silent, notes[j].start);
    const QRectF r = noteRect(note);
    const QRectF body(r.x() + 0.5, r.y() + 1, r.width() - 1, r.height() - 2);
    const double cut = std::clamp(static_cast<double>(silent) * cw, body.left(), body.right());
    p.fillRect(QRectF(body.left(), body.top(), cut - body.left(), body.height()), accent);
    if (cut < body.right()) {
      p.setPen(QPen(accent, 1));
      p.drawRect(QRectF(cut + 0.5, body.top() + 0.5, body.right() - cut - 1, body.height() - 1));
    }
    p.fillRect(QRectF(body.right() - 2, body.top(), 2, body.height()), Palette::withOpacity(Palette::background, 0.45));
    if (vm.selection().contains(note.id)) {
      p.setPen(QPen(Palette::text, 2));
      p.drawRect(body);
      p.setPen(QPen(Palette::well, 1));
      p.drawRect(QRectF(body.x() + 1.5, body.y() + 1.5, body.width() - 3, body.height() - 3));
    }
  }
  if (vm.playhead() >= 0)
    p.fillRect(QRectF(static_cast<double>(vm.playhead()) * cw, 0, 2, h), Palette::withOpacity(Palette::text, 0.85));
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return largest;
}

// A crowded song: overlapping notes and ghosts of every length (length 0 among
// them), a third of the own notes selected, and the playhead running.
struct BusyScene {
  testkit::ViewModelHarness harness;
  ProjectViewModel& vm = *harness.vm;

  BusyScene(int64_t bars, GridDivision grid, size_t selected) : harness(song(bars, grid)) {
    vm.setSelectedChannelIndex(selected);
    ProjectViewModel::Selection selection;
    const auto& notes = vm.editedNotes();
    for (size_t i = 0; i < notes.size(); i += 3) selection.insert(notes[i].id);
    vm.setSelection(selection);
    vm.play();
    harness.device->render(20000);
    harness.clock->advance(1.0 / 60);
  }

  static Project song(int64_t bars, GridDivision grid) {
    Project project;
    project.bars = bars;
    project.grid = grid;
    std::mt19937 random(11);
    const auto pick = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
    for (Channel& channel : project.channels)
      for (int i = 0; i < 40 * bars; ++i)
        channel.notesToEdit(0).push_back(testkit::makeNote(channel.kind == ChannelKind::noise ? pick(0, 3) : pick(36, 96),
                                                  pick(0, project.totalTicks() - 1), pick(0, 6)));
    return project;
  }

  QImage render(const PianoRollGeometry& g, bool reference) const {
    const QSize size(static_cast<int>(std::ceil(g.gridWidth())), static_cast<int>(std::ceil(g.gridHeight())));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (reference)
      paintReference(painter, vm, g);
    else
      paintPianoRoll(painter, vm, g, QRectF(QPointF(), size), soundingEnds(vm.editedNotes()));
    return image;
  }
};

TEST(PianoRollPainter, AFullPaintHasThePixelsOfThePlainLayers) {
  const struct {
    const char* name;
    int64_t bars;
    GridDivision grid;
    size_t channel;
    QSizeF pane;
    double zoom;
  } cases[] = {
      {"15.625 points a tick", 4, GridDivision::sixteenth, 0, {1066, 600}, 1},
      {"9 points a tick", 16, GridDivision::eighth, 1, {1066, 600}, 1},
      {"5.4 points a tick", 16, GridDivision::quarter, 2, {1066, 600}, 0.6},
      {"11.7 points a tick", 16, GridDivision::sixteenth, 0, {1066, 600}, 1.3},
      {"drum rows of 138.75", 4, GridDivision::sixteenth, 3, {1066, 555}, 1.37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BusyScene scene(c.bars, c.grid, c.channel);
    ASSERT_GT(scene.vm.playhead(), 0);
    const auto g = PianoRollGeometry::make(scene.vm.project(), c.channel, c.pane, c.zoom);
    const QImage actual = scene.render(g, false);
    const QImage expected = scene.render(g, true);
    // The grid-step, beat and bar lines are blended into one row before they
    // meet the background, which rounds differently by at most one level.
    EXPECT_LE(largestChannelDifference(actual, expected), 1);
  }
}

// Partial repaints must give exactly the pixels of a full one.
TEST(PianoRollPainter, ADirtyRectanglePaintsWhatAFullPaintPaints) {
  testkit::ViewModelHarness harness;
  ProjectViewModel& vm = *harness.vm;
  vm.setBars(16);
  for (int i = 0; i < 300; ++i) vm.addNote(36 + (i * 7) % 61, (i * 13) % 256);
  vm.setSelectedChannelIndex(1);
  for (int i = 0; i < 300; ++i) vm.addNote(36 + (i * 5) % 61, (i * 11) % 256);
  // Effects reach across rows: every fifth note slides, every seventh has an arpeggio.
  for (size_t i = 0; i < vm.editedNotes().size(); i += 5) vm.setSlideTarget(vm.editedNotes()[i].id, 36 + (i * 3) % 61);
  ProjectViewModel::Selection arps;
  for (size_t i = 0; i < vm.editedNotes().size(); i += 7) arps.insert(vm.editedNotes()[i].id);
  vm.setSelection(arps);
  vm.setArp({4, 7});
  vm.setVibrato(2);
  vm.setSelection({vm.editedNotes()[3].id, vm.editedNotes()[40].id});
  const auto g = PianoRollGeometry::make(vm.project(), 1, {1066, 600}, 1.3);
  const QSize size(static_cast<int>(std::ceil(g.gridWidth())), static_cast<int>(g.gridHeight()));
  const auto render = [&](const QRect& dirty) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRect(dirty);
    paintPianoRoll(painter, vm, g, dirty, soundingEnds(vm.editedNotes()));
    return image;
  };
  const QImage full = render(QRect(QPoint(), size));
  for (const QRect& dirty : {QRect(0, 0, 500, 300), QRect(333, 177, 411, 263), QRect(1200, 600, 700, 315),
                             QRect(static_cast<int>(g.x(37)), 0, 3, size.height())}) {
    SCOPED_TRACE(::testing::Message() << dirty.x() << "," << dirty.y() << " " << dirty.width() << "x" << dirty.height());
    EXPECT_TRUE(testkit::samePixels(render(dirty).copy(dirty), full.copy(dirty)));
  }
}

}  // namespace
}  // namespace varkoon
