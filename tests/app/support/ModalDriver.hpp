#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace varkoon::testkit {

// Acts on the next modal dialog of type Dialog once it is up, from inside
// its own event loop; polls for up to two seconds, then gives up.
template <class Dialog>
void whenModal(std::function<void(Dialog&)> act) {
  auto* const poll = new QTimer(qApp);  // deletes itself below
  auto remaining = std::make_shared<int>(200);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, remaining, act] {
    if (auto* const dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      poll->deleteLater();
      poll->stop();
      act(*dialog);
    } else if (--*remaining <= 0) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start(10);
}

}  // namespace varkoon::testkit
