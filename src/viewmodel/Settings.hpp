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
};

}  // namespace varkoon
