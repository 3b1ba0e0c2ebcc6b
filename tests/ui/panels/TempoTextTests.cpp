/*
 * Checks how a typed tempo is read: parseTempoText() gives a 64-bit integer or nothing, and
 * trimSpacesAndTabs() strips just those two characters from the ends.
 */
#include "ui/panels/TempoText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varkoon {
namespace {

struct ParseCase {
  std::string text;
  std::optional<int64_t> value;
};

TEST(TempoTextTest, ReadsOnlyAPlainSignedDecimalInteger) {
  // Both ends of the int64_t range must be read exactly, and one past the top is refused, not
  // clamped. Leading zeros stay decimal, so 007 is 7.
  const ParseCase cases[] = {
      {"120", 120},
      {" \t150\t ", 150},
      {"+90", 90},
      {"-5", -5},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"++5", std::nullopt},
      {"12a", std::nullopt},
      {"1 20", std::nullopt},
      {"120.5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"+ 5", std::nullopt},
      {"120\n", std::nullopt},  // line breaks are not trimmed
      {"\xD9\xA1\xD9\xA2", std::nullopt},  // Arabic-Indic digits are not ASCII digits
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseTempoText(text), value);
  }
}

TEST(TempoTextTest, TrimsSpacesAndTabsOnly) {
  // The inner space stays, which is how "1 20" above remains something to refuse.
  EXPECT_EQ(trimSpacesAndTabs("\t 1 2 \t"), "1 2");
  EXPECT_EQ(trimSpacesAndTabs("\n12\r"), "\n12\r");
  EXPECT_EQ(trimSpacesAndTabs("   "), "");
}

}  // namespace
}  // namespace varkoon
