#pragma once
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "viewmodel/Clipboard.hpp"

namespace varkoon {

// The system clipboard through QClipboard: notes go on it under their own
// MIME type and as plain text, so another editor pastes them as notes and a
// text editor as JSON. Needs the QGuiApplication.
class QtClipboard final : public QObject, public Clipboard {
 public:
  QtClipboard();

  void setNotes(const std::string& document) override;
  std::optional<std::string> text() const override;
  void onChange(std::function<void()> callback) override;

 private:
  std::function<void()> callback_;
};

}  // namespace varkoon
