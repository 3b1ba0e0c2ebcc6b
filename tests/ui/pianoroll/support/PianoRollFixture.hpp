#pragma once
// A shown piano roll on a real view model with fakes behind it, and colour
// helpers for probing blended fills.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/ToneAnalysis.hpp"

#include "model/Project.hpp"
#include "ui/pianoroll/LinkedScrollBar.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon::testkit {

inline Note makeNote(int64_t pitch, int64_t start, int64_t length) {
  Note note;
  note.pitch = pitch;
  note.start = start;
  note.length = length;
  return note;
}

// `top` at `opacity` over an opaque `base`.
inline QColor over(QColor base, QColor top, double opacity) {
  const auto mix = [&](int b, int t) { return static_cast<int>(std::lround(b + (t - b) * opacity)); };
  return {mix(base.red(), top.red()), mix(base.green(), top.green()), mix(base.blue(), top.blue())};
}

inline ::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 2) {
  const bool close = std::abs(actual.red() - expected.red()) <= tolerance &&
                     std::abs(actual.green() - expected.green()) <= tolerance &&
                     std::abs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                       << expected.name(QColor::HexArgb).toStdString();
}

// Pixel-by-pixel equality, naming the first difference.
inline ::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes " << actual.width() << "x" << actual.height() << " and "
                                         << expected.width() << "x" << expected.height();
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.pixelColor(x, y) != expected.pixelColor(x, y))
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << actual.pixelColor(x, y).name(QColor::HexArgb).toStdString()
               << " instead of " << expected.pixelColor(x, y).name(QColor::HexArgb).toStdString();
  return ::testing::AssertionSuccess();
}

class PianoRollFixture : public ::testing::Test {
 protected:
  explicit PianoRollFixture(Project project = Project()) : harness(std::move(project)), vm(*harness.vm) {}

  // Builds and shows the pane (channel chosen first, as at launch) `height`
  // high, with `visibleWidth` for the keys and the grid: the pane is wider by
  // the vertical scroll bar when the layout shows one.
  PianoRollView& showPane(int visibleWidth, int height, size_t channel = 0, double zoom = 1) {
    vm.setSelectedChannelIndex(channel);
    view = std::make_unique<PianoRollView>(vm, zoom);
    view->resize(visibleWidth, height);
    view->show();
    if (view->verticalBar()->isVisibleTo(view.get()))
      view->resize(visibleWidth + view->verticalBar()->extent(), height);
    return *view;
  }

  // What the fake device plays in the next `blocks` blocks of 512 frames.
  std::vector<float> listen(int blocks) {
    std::vector<float> heard;
    for (int i = 0; i < blocks; ++i) {
      harness.device->render(512);
      heard.insert(heard.end(), harness.device->left().begin(), harness.device->left().end());
    }
    return heard;
  }

  // Whether `heard` holds the tone of `pitch`: its zero crossings over 2048
  // frames, past the attack, within 2 % of the pitch's frequency.
  static ::testing::AssertionResult tonePitch(const std::vector<float>& heard, int64_t pitch) {
    const double expected = equalTemperament(static_cast<int>(pitch));
    const double measured = zeroCrossingRate(heard, 1024, 2048, 44100);
    if (std::abs(measured - expected) <= 0.02 * expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << measured << " Hz instead of " << expected << " Hz";
  }

  static float peakOf(const std::vector<float>& heard) {
    float peak = 0;
    for (const float s : heard) peak = std::max(peak, std::abs(s));
    return peak;
  }

  ViewModelHarness harness;
  ProjectViewModel& vm;
  std::unique_ptr<PianoRollView> view;
};

}  // namespace varkoon::testkit
