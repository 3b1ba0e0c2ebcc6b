#pragma once
// The noise channel's current drum, in the room of the wave editor: "Drum",
// the noise's width (15 bits, or 7 for a metallic, pitched loop) and -/+
// steps for its clock (the pitch), the clock it glides to, its decay and a
// length that stops it sooner ("OFF" for none). Each change is one undo step
// and is heard at once. Hidden unless the noise channel is selected.
//
//   auto* drum = new DrumLine(vm, parent);
//   observe(*drum, {&vm.changed().project, &vm.changed().selectedChannelIndex,
//                   &vm.instruments().changed()}, [=] { drum->refresh(); });
#include <QWidget>
#include <array>

namespace varkoon {

class PixelSegmentRow;
class ProjectViewModel;
class ValueStepper;

class DrumLine : public QWidget {
 public:
  enum class Part { clock, clockEnd, decay, length };
  static constexpr std::array allParts{Part::clock, Part::clockEnd, Part::decay, Part::length};

  explicit DrumLine(ProjectViewModel& vm, QWidget* parent = nullptr);

  void refresh();
  PixelSegmentRow* width() const { return width_; }
  ValueStepper* stepper(Part part) const { return steppers_.at(static_cast<size_t>(part)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step(Part part, int direction);

  ProjectViewModel& vm_;
  PixelSegmentRow* width_ = nullptr;
  std::array<ValueStepper*, allParts.size()> steppers_{};
};

}  // namespace varkoon
