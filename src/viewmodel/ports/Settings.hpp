#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varkoon {

// The user's few settings (window placement, recent documents, preferences)
// as text under keys of the form "Group/name", letters and digits only. A
// value that could not be read is simply absent, and a write that fails is
// dropped: settings are never worth an error.
class Settings {
 public:
  // Each key with its new value; an absent value removes the key.
  using Changes = std::map<std::string, std::optional<std::string>, std::less<>>;

  virtual ~Settings() = default;

  virtual std::optional<std::string> value(std::string_view key) const = 0;
  // All of them at once, in one write.
  virtual void change(const Changes& changes) = 0;

  void setValue(std::string_view key, std::optional<std::string> value) {
    change({{std::string(key), std::move(value)}});
  }

  // A yes-or-no choice, kept as "true" or "false"; anything else is absent.
  std::optional<bool> flag(std::string_view key) const {
    const auto text = value(key);
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
  }
  void setFlag(std::string_view key, bool on) { setValue(key, on ? "true" : "false"); }
};

}  // namespace varkoon
