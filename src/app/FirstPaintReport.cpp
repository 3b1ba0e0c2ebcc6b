#include "app/FirstPaintReport.hpp"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace varkoon {
namespace {

class FirstPaintFilter final : public QObject {
 public:
  FirstPaintFilter(QWidget& window, QElapsedTimer sinceStart) : QObject(&window), sinceStart_(sinceStart) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    watched->removeEventFilter(this);
    const qint64 elapsed = sinceStart_.elapsed();
    // Printed after the events already queued (a document given at launch),
    // so a reader of the line finds the editor ready.
    QTimer::singleShot(0, this, [this, elapsed] {
      std::fprintf(stderr, "varkoon: first paint %lld ms after start\n", static_cast<long long>(elapsed));
      std::fflush(stderr);
      deleteLater();
    });
    return false;
  }

 private:
  QElapsedTimer sinceStart_;
};

}  // namespace

void reportFirstPaintIfAsked(QWidget& window, QElapsedTimer sinceStart) {
  if (qEnvironmentVariableIsEmpty("VARKOON_REPORT_FIRST_PAINT")) return;
  new FirstPaintFilter(window, sinceStart);  // a child of the window
}

}  // namespace varkoon
