#include "app/instance/HandOver.hpp"

#include <QApplication>

namespace varkoon {

HandOver::HandOver(std::function<void(const URLs&)> deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
  retry_.setInterval(retryMilliseconds);
  connect(&retry_, &QTimer::timeout, this, &HandOver::deliverWaiting);
}

void HandOver::request(URLs urls) {
  waiting_.push_back(std::move(urls));
  deliverWaiting();
}

// A delivery may itself open a dialog (the discard question, an alert), which
// then holds back the requests after it.
void HandOver::deliverWaiting() {
  while (!waiting_.empty() && !QApplication::activeModalWidget()) {
    const URLs urls = std::move(waiting_.front());
    waiting_.pop_front();
    deliver_(urls);
  }
  if (waiting_.empty())
    retry_.stop();
  else if (!retry_.isActive())
    retry_.start();
}

}  // namespace varkoon
