/*
 * Compares the checked-in PNG icons with fresh renderings of their SVGs, then the window's icon
 * with those same PNGs. Both tests go through one list of sizes, so a size added there needs its
 * PNGs and a place in the window's icon.
 */
#include "app/AppIcon.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "app/support/AppHarness.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

// With two SVGs, these six sizes make twelve PNGs to compare.
constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};

const QDir iconFolder(VARKOON_SOURCE_DIR "/packaging/icons");

// One common format, so that images compare by their pixels however each file stores them.
QImage pixels(const QString& file) { return QImage(file).convertToFormat(QImage::Format_ARGB32); }

// The PNGs are checked in; a changed SVG must be rendered again.
TEST(AppIcon, EveryPngIsTheCurrentRenderingOfItsSvg) {
  const testkit::TempDir scratch;
  const QStringList svgs = iconFolder.entryList({"*.svg"}, QDir::Files);
  // The exact list, so a new or missing SVG fails here and the loop cannot pass by running over
  // nothing.
  ASSERT_EQ(svgs, QStringList({"application-x-varkoon-project.svg", "varkoon.svg"}));
  for (const QString& svg : svgs) {
    for (const int size : iconSizes) {
      // For example, varkoon.svg at 48 is varkoon-48.png.
      const QString name = QFileInfo(svg).completeBaseName() + "-" + QString::number(size) + ".png";
      SCOPED_TRACE(name.toStdString());
      const QString rendered = QString::fromStdString((scratch / name.toStdString()).string());
      const int status = QProcess::execute(VARKOON_RSVG_CONVERT, {"--width", QString::number(size), "--height",
                                                                  QString::number(size), iconFolder.filePath(svg),
                                                                  "--output", rendered});
      ASSERT_EQ(status, 0);
      const QImage checkedIn = pixels(iconFolder.filePath("png/" + name));
      // Also catches unreadable files: two images that both failed to load would compare equal.
      EXPECT_EQ(checkedIn.size(), QSize(size, size));
      EXPECT_EQ(checkedIn, pixels(rendered));
    }
  }
}

// Given just after the first paint, which does not wait for it.
TEST(AppIcon, WindowCarriesTheIconAtEveryInstalledSize) {
  testkit::AppHarness harness(std::nullopt);
  EXPECT_TRUE(harness.window().windowIcon().isNull());
  ASSERT_TRUE(harness.showActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.window().windowIcon().isNull(); }, 4000));
  const QIcon icon = harness.window().windowIcon();
  for (const int size : iconSizes) {
    SCOPED_TRACE(size);
    // Asked first, because pixmap() can scale a larger image down and so hide a missing size.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage shown = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, pixels(iconFolder.filePath("png/varkoon-" + QString::number(size) + ".png")));
  }
}

}  // namespace
}  // namespace varkoon
