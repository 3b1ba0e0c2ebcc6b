#pragma once
#include <optional>
#include <string>
#include <utility>

#include "viewmodel/ports/Clipboard.hpp"

namespace varkoon::testkit {

// A clipboard of the test's own: a notes entry and a plain-text entry; it
// counts the reads, each of which would ask the clipboard's owner.
class FakeClipboard final : public Clipboard {
 public:
  void setNotes(const std::string& document) override {
    notes = document;
    plain = document;
  }
  std::optional<std::string> text() const override {
    ++reads;
    return notes ? notes : plain;
  }

  // What another program puts there: plain text only.
  void setForeignText(std::string text) {
    notes.reset();
    plain = std::move(text);
  }

  std::optional<std::string> notes;
  std::optional<std::string> plain;
  mutable int reads = 0;
};

}  // namespace varkoon::testkit
