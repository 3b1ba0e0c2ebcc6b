#pragma once
// The envelope of the selected pulse or wave channel, under its timbre line:
// "Env", the presets (the one the envelope is, if any, is selected) and the
// attack, decay, sustain and release values with -/+ steps. Each change is
// one undo step and is heard at once. Hidden for the noise channel.
//
//   auto* envelope = new EnvelopeLine(vm, parent);
//   observe(*envelope, {&vm.changed().project, &vm.changed().selectedChannelIndex}, [=] { envelope->refresh(); });
#include <QWidget>
#include <array>
#include <optional>

#include "model/EnvelopeShape.hpp"

namespace varkoon {

class PixelSegmentRow;
class ProjectViewModel;
class ValueStepper;

class EnvelopeLine : public QWidget {
 public:
  explicit EnvelopeLine(ProjectViewModel& vm, QWidget* parent = nullptr);

  void refresh();
  PixelSegmentRow* presets() const { return presets_; }
  // Attack, decay, sustain, release.
  ValueStepper* stepper(int part) const { return steppers_.at(static_cast<size_t>(part)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step(int part, int direction);

  ProjectViewModel& vm_;
  PixelSegmentRow* presets_ = nullptr;
  std::array<ValueStepper*, 4> steppers_{};
};

}  // namespace varkoon
