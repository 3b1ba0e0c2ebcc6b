#pragma once
#include <optional>
#include <string>

namespace varkoon {

// The user's choices kept across starts. An unreadable or corrupt store reads
// as empty and a failed write is dropped: a setting is never worth an error.
// Main thread only.
class Settings {
 public:
  virtual ~Settings() = default;
  virtual std::optional<bool> flag(const std::string& key) const = 0;
  virtual void setFlag(const std::string& key, bool value) = 0;
};

}  // namespace varkoon
