#pragma once
// The editor window's content: the transport bar, the piano roll with the
// empty-song hint over it, the sequencer strip and the channel bar, split by hairlines on the
// background colour, at least 900 × 600. It keeps the piano roll's zoom
// (shared with the transport bar), sets the window title from the
// document's name and unsaved mark, and presents the view model's alerts.
//
//   auto* content = new MainView(vm);
//   mainWindow.setCentralWidget(content);   // the title follows on show
#include <QString>
#include <QWidget>

namespace varkoon {

class AlertPresenter;
class BarRuler;
class ChannelBarView;
class EmptySongHint;
class KeyboardOctave;
class NoteEffectsLine;
class PianoRollView;
class SequencerStrip;
class ProjectViewModel;
class TransportView;
class VelocityLane;

class MainView : public QWidget {
 public:
  static constexpr int minimumWidth = 900;
  static constexpr int minimumHeight = 600;

  explicit MainView(ProjectViewModel& vm, QWidget* parent = nullptr);

  double zoom() const { return zoom_; }
  void setZoom(double zoom);

  // The document's name, with " •" while it has unsaved changes.
  QString title() const;

  TransportView* transport() const { return transport_; }
  PianoRollView* pianoRoll() const { return pianoRoll_; }
  EmptySongHint* hint() const { return hint_; }
  SequencerStrip* strip() const { return strip_; }
  BarRuler* ruler() const { return ruler_; }
  KeyboardOctave* keyboardOctave() const { return octave_; }
  ChannelBarView* channelBar() const { return channelBar_; }
  NoteEffectsLine* noteEffectsLine() const { return noteEffectsLine_; }
  VelocityLane* velocityLane() const { return velocityLane_; }
  AlertPresenter& alert() const { return *alert_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeWorkspace();
  void refreshTitle();
  void refreshHint();

  ProjectViewModel& vm_;
  double zoom_ = 1.0;
  TransportView* transport_ = nullptr;
  PianoRollView* pianoRoll_ = nullptr;
  EmptySongHint* hint_ = nullptr;
  SequencerStrip* strip_ = nullptr;
  BarRuler* ruler_ = nullptr;
  KeyboardOctave* octave_ = nullptr;
  ChannelBarView* channelBar_ = nullptr;
  NoteEffectsLine* noteEffectsLine_ = nullptr;
  VelocityLane* velocityLane_ = nullptr;
  AlertPresenter* alert_ = nullptr;
};

}  // namespace varkoon
