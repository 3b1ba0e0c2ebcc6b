#pragma once
#include <QObject>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

namespace varkoon {

// Documents handed to the running editor from outside (a second launch, the
// file manager) wait while a modal dialog is open: Save As, an alert or the
// export window would otherwise act on a song that changed behind them. Each
// request is delivered, in the order they came, once no dialog is open.
class HandOver final : public QObject {
 public:
  using URLs = std::vector<std::filesystem::path>;
  static constexpr int retryMilliseconds = 100;

  explicit HandOver(std::function<void(const URLs&)> deliver, QObject* parent = nullptr);

  void request(URLs urls);

 private:
  void deliverWaiting();

  std::function<void(const URLs&)> deliver_;
  std::deque<URLs> waiting_;
  QTimer retry_;
};

}  // namespace varkoon
