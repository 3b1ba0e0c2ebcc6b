#pragma once
#include <optional>
#include <string>

namespace varkoon {

// The system clipboard, as the view model sees it. Main thread only.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Puts a notes document on the clipboard, as notes and as plain text.
  virtual void setNotes(const std::string& document) = 0;
  // The notes document on the clipboard, else its plain text; none when it
  // holds neither.
  virtual std::optional<std::string> text() const = 0;
};

}  // namespace varkoon
