#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "viewmodel/ports/Settings.hpp"

namespace varkoon::testkit {

// Settings kept in memory, outliving the view model as the settings file does.
class MemorySettings final : public Settings {
 public:
  std::optional<std::string> value(std::string_view key) const override {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
  void change(const Changes& changes) override {
    for (const auto& [key, value] : changes) {
      if (value)
        values.insert_or_assign(key, *value);
      else
        values.erase(key);
    }
  }

  std::map<std::string, std::string, std::less<>> values;
};

}  // namespace varkoon::testkit
