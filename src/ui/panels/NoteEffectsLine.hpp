#pragma once
// The velocity, sound and effects of the selected notes, in a line under the
// piano roll: Vel (0 to 15; a step moves every selected note by one), Sound
// (the channel's instrument they play), Slide
// (the target as semitones from each note's pitch), Vibrato (off, 1 to 3) and
// Arp (the named chords, or custom steps). A choice sets it for every
// selected note at once, one undo step; a setting the notes do not share
// shows no choice. The line is always there, so nothing under it moves; its
// controls show while notes are selected, the effects only on a pulse or
// wave channel.
//
//   auto* inspector = new NoteEffectsLine(vm, parent);
//   observe(*inspector, {&vm.changed().project, &vm.changed().selection,
//                        &vm.changed().selectedChannelIndex}, [=] { inspector->refresh(); });
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

namespace varkoon {

class PixelSegmentRow;
class ProjectViewModel;
class ValueStepper;

class NoteEffectsLine : public QWidget {
 public:
  static constexpr std::array<int64_t, 9> slideOffsets{0, -12, -7, -5, -2, 2, 5, 7, 12};  // 0: off

  explicit NoteEffectsLine(ProjectViewModel& vm, QWidget* parent = nullptr);

  void refresh();
  PixelSegmentRow* slide() const { return slide_; }
  PixelSegmentRow* vibrato() const { return vibrato_; }
  // The named chords, then CUSTOM.
  PixelSegmentRow* arp() const { return arp_; }
  ValueStepper* arpStep(int i) const { return arpSteps_.at(static_cast<size_t>(i)); }
  ValueStepper* velocity() const { return velocity_; }
  // The notes' shared sound, "-" when they differ; a step gives them all the
  // channel's next or previous one.
  ValueStepper* instrument() const { return instrument_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void chooseArp(int index);
  void stepArp(int which, int direction);
  void stepInstrument(int direction);

  ProjectViewModel& vm_;
  QWidget* content_ = nullptr;
  QWidget* effects_ = nullptr;
  ValueStepper* velocity_ = nullptr;
  PixelSegmentRow* slide_ = nullptr;
  PixelSegmentRow* vibrato_ = nullptr;
  PixelSegmentRow* arp_ = nullptr;
  std::array<ValueStepper*, 2> arpSteps_{};
  ValueStepper* instrument_ = nullptr;
};

}  // namespace varkoon
