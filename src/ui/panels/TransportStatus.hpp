#pragma once
// The status line in the transport bar's free space: a passing report (an
// export that finished) for a few seconds, else what lasts: why the audio
// device would not start, or that only the selected slot loops. It takes
// only the room the bar leaves, so nothing moves when it speaks; text that
// does not fit is cut short, and the tooltip holds all of it.
//
//   auto* status = new TransportStatus(vm, parent);
//   status->report("Exported song.wav (0:32)", 5000);
#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QWidget>

namespace varkoon {

class ProjectViewModel;

class TransportStatus : public QWidget {
 public:
  explicit TransportStatus(ProjectViewModel& vm, QWidget* parent = nullptr);

  // Shown over the lasting state for `milliseconds`.
  void report(const QString& message, int milliseconds);
  // The whole text shown now (before upper-casing and cutting), and its colour.
  QString text() const { return text_; }
  QColor color() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void refresh();

  ProjectViewModel& vm_;
  QString report_;
  QBasicTimer reportTimer_;
  QString text_;
  QColor color_;
};

}  // namespace varkoon
