/*
 * Turns typed text into a 64-bit number in two stages: a check of the sign and digits settles the
 * shape, then from_chars does the arithmetic and catches overflow.
 */
#include "ui/panels/TempoText.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace varkoon {
namespace {

constexpr std::string_view spacesAndTabs = " \t";

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isSign(char c) { return c == '+' || c == '-'; }

}  // namespace

std::string_view trimSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(spacesAndTabs);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(spacesAndTabs);
  return text.substr(first, last - first + 1);
}

std::optional<int64_t> parseTempoText(std::string_view text) {
  const std::string_view trimmed = trimSpacesAndTabs(text);
  const bool hasSign = !trimmed.empty() && isSign(trimmed.front());
  // A lone "+" leaves nothing here, and "+-5" leaves "-5", whose minus is no digit; both are
  // refused below.
  const std::string_view digits = trimmed.substr(hasSign ? 1 : 0);
  // Refusing empty digits also makes sure that trimmed has a front() to read.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) return std::nullopt;
  // from_chars reads a minus sign but not a plus sign.
  const std::string_view number = trimmed.front() == '-' ? trimmed : digits;
  int64_t value = 0;
  const char* const end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  // The shape is already checked, so this catches range: 9223372036854775808 is one too many.
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace varkoon
