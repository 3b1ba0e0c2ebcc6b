/*
 * Sets up the fixed-height padded row for the sound lines, and steps and formats their times.
 */
#include "ui/panels/SoundLine.hpp"

#include <QHBoxLayout>
#include <QWidget>

#include "ui/widgets/Layout.hpp"

namespace varkoon::sound_line {
namespace {
constexpr double timeFactor = 1.5;
}  // namespace

QHBoxLayout* makeLine(QWidget& line) {
  line.setFixedHeight(height);
  line.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return makeRow(&line, itemSpacing, {sidePadding, 0, sidePadding, 0});
}

// With a factor of 1.5, 0.2 seconds steps up to 0.3, and a step down from there leads back to 0.2.
double steppedTime(double seconds, int direction) {
  return direction > 0 ? seconds * timeFactor : seconds / timeFactor;
}

QString timeText(double seconds) {
  return seconds < 1 ? QString::number(seconds * 1000, 'f', 0) + "MS" : QString::number(seconds, 'f', 2) + "S";
}

}  // namespace varkoon::sound_line
