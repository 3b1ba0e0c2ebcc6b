#pragma once
// The wave channel's own wave: 32 steps of 16 levels drawn with the mouse.
// It shows the drawn wave, or the preset's levels while there is none, so a
// first stroke starts from the preset. A stroke (press, drag, release) is
// one undo step and is heard at once; "Preset" drops the drawn wave.
// Hidden unless the wave channel is selected.
//
//   auto* wave = new WaveTableEditor(vm, parent);
//   observe(*wave, {&vm.changed().project, &vm.changed().selectedChannelIndex}, [=] { wave->refresh(); });
#include <QWidget>
#include <optional>

#include "model/WaveLevels.hpp"
#include "viewmodel/editing/EditTransaction.hpp"

namespace varkoon {

class PlainButton;
class ProjectViewModel;

class WaveTableGrid : public QWidget {
 public:
  static constexpr int cellWidth = 8;
  static constexpr int cellHeight = 4;

  explicit WaveTableGrid(ProjectViewModel& vm, QWidget* parent = nullptr);

  // The levels shown: the drawn wave, else the preset's.
  WaveLevels levels() const;
  // The centre of the cell of `step` at `level`, for pointing at it.
  QPointF cellCentre(int step, int64_t level) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void drawTo(QPointF point);

  ProjectViewModel& vm_;
  std::optional<EditTransaction> stroke_;
  WaveLevels drawn_{};
  std::optional<QPointF> last_;
};

class WaveTableEditor : public QWidget {
 public:
  explicit WaveTableEditor(ProjectViewModel& vm, QWidget* parent = nullptr);

  void refresh();
  WaveTableGrid* grid() const { return grid_; }
  PlainButton* presetButton() const { return preset_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProjectViewModel& vm_;
  WaveTableGrid* grid_ = nullptr;
  PlainButton* preset_ = nullptr;
};

}  // namespace varkoon
