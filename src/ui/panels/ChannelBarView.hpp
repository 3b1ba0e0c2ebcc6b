#pragma once
// The panel under the piano roll: the four channel cards side by side, 1
// point apart and equally wide, and under them the selected channel's
// sounds, the inspector line of its current sound, its envelope line and,
// for the wave channel, its wave editor, or for the noise channel its drum
// line; it is as tall for every channel, the room of a line a channel lacks
// left empty. It holds no state of its own: everything follows the view
// model's project and selected channel.
//
//   auto* channels = new ChannelBarView(vm, parent);
#include <QWidget>
#include <vector>

namespace varkoon {

class ChannelCard;
class DrumLine;
class EnvelopeLine;
class InstrumentsLine;
class TimbreLine;
class WaveTableEditor;
class ProjectViewModel;

class ChannelBarView : public QWidget {
 public:
  explicit ChannelBarView(ProjectViewModel& vm, QWidget* parent = nullptr);

  int cardCount() const { return static_cast<int>(cards_.size()); }
  ChannelCard* card(int index) const { return cards_.at(static_cast<size_t>(index)); }
  InstrumentsLine* sounds() const { return sounds_; }
  TimbreLine* inspector() const { return inspector_; }
  EnvelopeLine* envelope() const { return envelope_; }
  WaveTableEditor* waveEditor() const { return wave_; }
  DrumLine* drumLine() const { return drum_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  std::vector<ChannelCard*> cards_;
  InstrumentsLine* sounds_ = nullptr;
  TimbreLine* inspector_ = nullptr;
  EnvelopeLine* envelope_ = nullptr;
  WaveTableEditor* wave_ = nullptr;
  DrumLine* drum_ = nullptr;
};

}  // namespace varkoon
