#pragma once
// The selected channel's sounds, in a line of their own over the current
// sound's inspector, so no selection moves them: the current sound's name to
// edit (the channel's own sound keeps the channel's), the buttons that add
// one, duplicate, delete or move the current one, SET, which gives the
// selected notes the current instrument (one undo step), and last the list
// (the channel's own sound first and its further instruments, or the noise
// channel's drums) with the current one chosen. A choice is heard at once
// through the audition.
//
//   auto* sounds = new InstrumentsLine(vm, parent);
//   observe(*sounds, {&vm.changed().project, &vm.changed().selectedChannelIndex,
//                     &vm.instruments().changed()}, [=] { sounds->rebuild(); });
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;

namespace varkoon {

class PixelButton;
class PixelSegmentRow;
class ProjectViewModel;

class InstrumentsLine : public QWidget {
 public:
  enum class Action { add, duplicate, remove, earlier, later, setNotes };
  static constexpr std::array allActions{Action::add,     Action::duplicate, Action::remove,
                                         Action::earlier, Action::later,     Action::setNotes};

  explicit InstrumentsLine(ProjectViewModel& vm, QWidget* parent = nullptr);

  // The list again, as the song and the current sound are now.
  void rebuild();
  PixelSegmentRow* list() const { return list_; }
  QLineEdit* nameField() const { return name_; }
  PixelButton* button(Action action) const { return buttons_.at(static_cast<size_t>(action)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void run(Action action);
  void choose(int index);

  struct ShownSound {
    size_t channel;
    int64_t index;
    friend bool operator==(const ShownSound&, const ShownSound&) = default;
  };

  ProjectViewModel& vm_;
  std::optional<ShownSound> shownSound_;
  QWidget* listHolder_ = nullptr;
  PixelSegmentRow* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  std::array<PixelButton*, allActions.size()> buttons_{};
};

}  // namespace varkoon
