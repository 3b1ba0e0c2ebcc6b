#pragma once
#include <optional>
#include <string>

#include "viewmodel/ports/Clipboard.hpp"

namespace varkoon {

// The system clipboard through QClipboard: notes go on it under their own
// MIME type and as plain text, so another editor pastes them as notes and a
// text editor as JSON. Needs the QGuiApplication.
class QtClipboard final : public Clipboard {
 public:
  void setNotes(const std::string& document) override;
  std::optional<std::string> text() const override;
};

}  // namespace varkoon
