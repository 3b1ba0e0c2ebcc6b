#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "viewmodel/Clipboard.hpp"

namespace varkoon::testkit {

// A clipboard of the test's own: a notes entry and a plain-text entry, with
// the change callback run as the system's clipboard runs it.
class FakeClipboard final : public Clipboard {
 public:
  void setNotes(const std::string& document) override {
    notes = document;
    plain = document;
    changed();
  }
  std::optional<std::string> text() const override { return notes ? notes : plain; }
  void onChange(std::function<void()> callback) override { callback_ = std::move(callback); }

  // What another program puts there: plain text only.
  void setForeignText(std::string text) {
    notes.reset();
    plain = std::move(text);
    changed();
  }

  std::optional<std::string> notes;
  std::optional<std::string> plain;

 private:
  void changed() {
    if (callback_) callback_();
  }
  std::function<void()> callback_;
};

}  // namespace varkoon::testkit
