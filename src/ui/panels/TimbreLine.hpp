#pragma once
// The line under the channel cards for the selected channel: its name in its
// accent, a divider and its one timbre choice: "Duty" segments for a pulse
// channel, "Preset" segments for the wave channel, or, for the noise channel,
// "Kit" and the names of its drums, each sounding its drum while pressed.
//
// refresh() rebuilds the timbre section only when the selected channel
// (or the noise channel's drum names) changes (old parts are deleted later, so a rebuild may come from inside a
// picker's click); otherwise it updates the picker in place.
//
//   auto* inspector = new TimbreLine(vm, parent);
//   observe(*inspector, {&vm.changed().project, &vm.changed().selectedChannelIndex},
//           [inspector] { inspector->refresh(); });
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ChannelKind.hpp"

class QHBoxLayout;

namespace varkoon {

struct Instrument;
class PixelLabel;
class PixelSegmentRow;
class ProjectViewModel;

class TimbreLine : public QWidget {
 public:
  explicit TimbreLine(ProjectViewModel& vm, QWidget* parent = nullptr);

  void refresh();

  PixelLabel* nameLabel() const { return name_; }
  // The timbre section's caption: "Duty", "Preset" or "Kit".
  PixelLabel* caption() const { return caption_; }
  // The duty or preset picker; none for the noise channel.
  PixelSegmentRow* picker() const { return picker_; }
  // The drum names shown for the noise channel; empty otherwise.
  const std::vector<PixelLabel*>& kitLabels() const { return kitLabels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    size_t index;
    ChannelKind kind;
    std::vector<std::string> drums;  // for the noise channel
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  void rebuildTimbre(ChannelKind kind);
  void addDutyPicker();
  void addPresetPicker();
  void addKit();
  void editSound(const std::function<void(Instrument&)>& edit);
  void showPicker(const QString& caption, PixelSegmentRow* picker, std::function<void()> refresh);

  ProjectViewModel& vm_;
  std::optional<Shown> shown_;
  PixelLabel* name_ = nullptr;
  QHBoxLayout* timbre_ = nullptr;
  PixelLabel* caption_ = nullptr;
  PixelSegmentRow* picker_ = nullptr;
  std::function<void()> refreshPicker_;
  std::vector<PixelLabel*> kitLabels_;
};

}  // namespace varkoon
