#include "app/FirstPaintReport.hpp"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace varkoon {
namespace {

class FirstPaintFilter final : public QObject {
 public:
  FirstPaintFilter(QWidget& widget, std::function<void()> atPaint) : QObject(&widget), atPaint_(std::move(atPaint)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    watched->removeEventFilter(this);
    atPaint_();
    deleteLater();
    return false;
  }

 private:
  std::function<void()> atPaint_;
};

}  // namespace

void whenFirstPainted(QWidget& widget, std::function<void()> atPaint) {
  new FirstPaintFilter(widget, std::move(atPaint));  // a child of the widget
}

void reportFirstPaintIfAsked(QWidget& window, QElapsedTimer sinceStart) {
  if (qEnvironmentVariableIsEmpty("VARKOON_REPORT_FIRST_PAINT")) return;
  whenFirstPainted(window, [&window, sinceStart] {
    const qint64 elapsed = sinceStart.elapsed();
    // Printed after the events already queued (a document given at launch),
    // so a reader of the line finds the editor ready.
    QTimer::singleShot(0, &window, [elapsed] {
      std::fprintf(stderr, "varkoon: first paint %lld ms after start\n", static_cast<long long>(elapsed));
      std::fflush(stderr);
    });
  });
}

}  // namespace varkoon
