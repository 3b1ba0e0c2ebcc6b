#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varkoon {

// Pulse width of a pulse channel; the raw value is the stored form.
enum class Duty { d125 = 0, d25 = 1, d50 = 2, d75 = 3 };

namespace duty {
inline constexpr std::array allCases{Duty::d125, Duty::d25, Duty::d50, Duty::d75};

constexpr int64_t rawValue(Duty d) { return static_cast<int64_t>(d); }

constexpr std::string_view label(Duty d) {
  switch (d) {
    case Duty::d125: return "12.5%";
    case Duty::d25: return "25%";
    case Duty::d50: return "50%";
    case Duty::d75: return "75%";
  }
  return "";
}

constexpr std::optional<Duty> fromRaw(int64_t raw) {
  for (const auto d : allCases)
    if (rawValue(d) == raw) return d;
  return std::nullopt;
}
}  // namespace duty

}  // namespace varkoon
