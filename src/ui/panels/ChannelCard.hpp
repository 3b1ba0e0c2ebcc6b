#pragma once
// The card of one channel in the channel bar: colour square, name and mute
// toggle; a 15-step volume bar; "Vol" and the volume as "11 / 15". The card
// of the selected channel is dark with an accent bar along its top. A click
// on the card selects its channel (also when it is selected already); clicks
// on the mute toggle and the volume bar are theirs alone.
//
// The structure never changes: refresh() updates every part in place, so it
// may run from inside any of the card's own mouse handlers.
//
//   auto* card = new ChannelCard(vm, 2, row);
//   observe(*card, {&vm.changed().project, &vm.changed().selectedChannelIndex}, [card] { card->refresh(); });
#include <QWidget>
#include <optional>
#include <cstddef>
#include <cstdint>

namespace varkoon {

class PixelFrame;
class PixelIcon;
class PixelLabel;
class PlainButton;
class ProjectViewModel;
class VolumeBar;
struct Channel;

class ChannelCard : public QWidget {
 public:
  ChannelCard(ProjectViewModel& vm, size_t index, QWidget* parent = nullptr);

  size_t index() const { return index_; }
  bool isSelected() const;
  void refresh();

  PixelFrame* colourSquare() const { return square_; }
  PixelLabel* nameLabel() const { return name_; }
  PlainButton* muteToggle() const { return mute_; }
  PixelIcon* muteIcon() const { return muteIcon_; }
  VolumeBar* volumeBar() const { return volume_; }
  PixelLabel* volumeLabel() const { return volumeText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const Channel& channel() const;
  QLayout* header();
  QLayout* footer();
  PlainButton* makeMuteToggle();
  void refreshMute(bool muted);

  ProjectViewModel& vm_;
  size_t index_;
  bool pressed_ = false;
  // As last shown: a refresh that changes neither repaints nothing.
  std::optional<bool> shownSelected_;
  std::optional<bool> shownMuted_;
  PixelFrame* square_ = nullptr;
  PixelLabel* name_ = nullptr;
  PlainButton* mute_ = nullptr;
  PixelFrame* muteFrame_ = nullptr;
  PixelIcon* muteIcon_ = nullptr;
  VolumeBar* volume_ = nullptr;
  PixelLabel* volumeText_ = nullptr;
};

}  // namespace varkoon
