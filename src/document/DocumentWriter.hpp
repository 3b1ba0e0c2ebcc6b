#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace varkoon {

// The document is written by hand rather than through a JSON DOM: every key is
// known, already in sorted order, and only pattern names need escaping
// (everything else is numbers, flags, raw values and upper-case hexadecimal
// identities), so the text is the same as a sorted-key pretty printer would
// produce, at a fraction of the cost.
class DocumentWriter {
 public:
  std::string take() { return std::move(out_); }

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  void close(char bracket) {
    --depth_;
    if (!first_) newline();
    out_ += bracket;
    first_ = false;
  }
  void key(std::string_view name) {
    item();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  void item() {
    if (!first_) out_ += ',';
    newline();
    first_ = false;
  }
  void number(int64_t value) { out_ += std::to_string(value); }
  // The shortest text that reads back as the same double, as the JSON
  // library prints it.
  void real(double value) { out_ += nlohmann::json(value).dump(); }
  void flag(bool value) { out_ += value ? "true" : "false"; }
  void text(std::string_view value) {
    out_ += '"';
    out_ += value;
    out_ += '"';
  }
  void escaped(const std::string& value) {
    out_ += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  void nothing() { out_ += "null"; }

 private:
  void newline() {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth_) * 2, ' ');
  }

  std::string out_;
  int depth_ = 0;
  bool first_ = true;
};

}  // namespace varkoon
