#pragma once
// The song's order between the channel bar and the piano roll: the channels'
// names on the left, beside the strip's cells (StripCanvas) in a horizontal
// scroll area. Its slots widen with the roll's zoom. The selected slot is
// brought into sight when it changes, and so, with Follow Playhead, is the
// slot being played.
//
//   auto* strip = new SequencerStrip(vm, zoom);
//   strip->setZoom(1.5);   // the owner passes every change of the roll's zoom
#include <QWidget>

class QScrollArea;

namespace varkoon {

class ProjectViewModel;
class StripCanvas;

class SequencerStrip : public QWidget {
 public:
  static constexpr int labelWidth = 66;  // as wide as the roll's keys

  SequencerStrip(ProjectViewModel& vm, double zoom, QWidget* parent = nullptr);

  void setZoom(double zoom);
  StripCanvas* canvas() const { return canvas_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void bringIntoSight(size_t slot);
  void followPlayhead();

  ProjectViewModel& vm_;
  QScrollArea* scroll_ = nullptr;
  StripCanvas* canvas_ = nullptr;
};

}  // namespace varkoon
