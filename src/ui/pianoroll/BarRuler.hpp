#pragma once
// The bar numbers of the edited pattern above the piano roll, level with the
// roll's bars as it scrolls and zooms. A click on a bar starts playback at
// that bar of the selected slot.
//
//   auto* ruler = new BarRuler(vm, *pianoRoll);
#include <QWidget>
#include <cstdint>
#include <optional>

namespace varkoon {

class PianoRollView;
class ProjectViewModel;

class BarRuler : public QWidget {
 public:
  static constexpr int rulerHeight = 16;

  BarRuler(ProjectViewModel& vm, PianoRollView& roll, QWidget* parent = nullptr);

  // The bar (0 for the first) under an x of the ruler; none beside the grid.
  std::optional<int64_t> barAt(double x) const;
  double barX(int64_t bar) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ProjectViewModel& vm_;
  PianoRollView& roll_;
  int64_t shownBars_;
};

}  // namespace varkoon
