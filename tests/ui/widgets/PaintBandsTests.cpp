#include "ui/widgets/PaintBands.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <string>

namespace varkoon {
namespace {

// Threads of Qt's global pool stay for half a minute after their last task,
// and each test runs in a process of its own, so any there are came from
// this test's painting.
int poolThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("Thread (pooled)")) ++count;
  }
  return count;
}

// Two thin strips the full height of a tall canvas, as a playhead step
// repaints: an antialiased translucent fill at fractional edges and a
// stretched image, banded, give the pixels of painting them at once.
TEST(PaintBands, TallStripsPaintAsAtOnceAndOnTheCallingThreadAlone) {
  QRegion region(QRect(100, 0, 4, 2000));
  region += QRect(109, 0, 4, 2000);
  QImage row(64, 1, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < row.width(); ++x) row.setPixelColor(x, 0, QColor(20 * (x % 8), 90, 200, 160));
  const QRectF stretched(80, 0.5, 64, 1999), playhead(101.5, 3.25, 2, 1990.5);
  const QColor translucent(232, 239, 248, 217);
  const auto paint = [&](QImage& image, bool banded) {
    QPainter painter(&image);
    painter.setClipRegion(region);
    painter.setRenderHint(QPainter::Antialiasing);
    if (banded) {
      forEachBand(stretched, [&](const QRectF& band) { painter.drawImage(band, row, QRectF(0, 0, 64, 1)); });
      fillInBands(painter, playhead, translucent);
    } else {
      painter.drawImage(stretched, row, QRectF(0, 0, 64, 1));
      painter.fillRect(playhead, translucent);
    }
  };
  QImage whole(200, 2000, QImage::Format_ARGB32_Premultiplied);
  whole.fill(QColor(10, 12, 19));
  QImage banded = whole;
  paint(banded, true);
  EXPECT_EQ(poolThreads(), 0);
  paint(whole, false);
  EXPECT_EQ(banded, whole);
}

}  // namespace
}  // namespace varkoon
