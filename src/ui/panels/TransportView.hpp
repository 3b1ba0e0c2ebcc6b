#pragma once
// The strip across the top of the main window: title, play and stop, tempo,
// loop, bar count, grid, the step length while step entry is on, the status
// line and the piano-roll zoom. It reads the view model and
// changes the song only through its operations; the zoom belongs to the main
// window and is read and written through the binding.
//
//   double zoom = 1.0;
//   auto* transport = new TransportView(vm, {[&] { return zoom; }, [&](const double& z) { setZoom(z); }});
#include <QWidget>
#include <cstdint>

#include "model/GridDivision.hpp"
#include "viewmodel/live/StepLength.hpp"
#include "ui/widgets/Binding.hpp"
#include "ui/widgets/PixelSegments.hpp"

class QHBoxLayout;

namespace varkoon {

class PixelButton;
class PixelIcon;
class PixelLabel;
class ProjectViewModel;
class TempoControl;
class TransportStatus;

class TransportView : public QWidget {
 public:
  static constexpr double zoomStep = 0.25;
  static constexpr double minZoom = 0.6;
  static constexpr double maxZoom = 4.0;

  TransportView(ProjectViewModel& vm, Binding<double> zoom, QWidget* parent = nullptr);

  void commitTempo();
  void zoomOut();
  void zoomIn();

  // The parts, for the window's own checks and for tests.
  PixelButton* playButton() const { return play_; }
  PixelButton* stopButton() const { return stop_; }
  TempoControl* tempoControl() const { return tempo_; }
  PixelButton* loopButton() const { return loop_; }
  PixelSegmentRow* barsPicker() const { return bars_; }
  PixelSegmentRow* gridPicker() const { return grid_; }
  PixelSegmentRow* stepLengthPicker() const { return stepLength_; }
  PixelButton* zoomOutButton() const { return zoomOut_; }
  PixelButton* zoomInButton() const { return zoomIn_; }
  TransportStatus* status() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QHBoxLayout* transportButtons();
  PixelButton* makeLoopButton();
  QHBoxLayout* barsControl();
  QHBoxLayout* gridControl();
  QWidget* stepControl();
  QHBoxLayout* zoomControl();
  void refresh();
  void refreshStep();

  ProjectViewModel& vm_;
  Binding<double> zoom_;
  QHBoxLayout* row_ = nullptr;
  PixelButton* play_ = nullptr;
  PixelIcon* playIcon_ = nullptr;
  PixelButton* stop_ = nullptr;
  TempoControl* tempo_ = nullptr;
  PixelButton* loop_ = nullptr;
  PixelIcon* loopIcon_ = nullptr;
  PixelLabel* loopLabel_ = nullptr;
  PixelSegments<int64_t>* bars_ = nullptr;
  PixelSegments<GridDivision>* grid_ = nullptr;
  QWidget* stepControl_ = nullptr;
  PixelSegments<StepLength>* stepLength_ = nullptr;
  PixelButton* zoomOut_ = nullptr;
  PixelButton* zoomIn_ = nullptr;
  TransportStatus* status_ = nullptr;
};

}  // namespace varkoon
