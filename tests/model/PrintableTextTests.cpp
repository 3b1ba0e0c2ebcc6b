#include "model/PrintableText.hpp"

#include <gtest/gtest.h>

namespace varkoon {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldObey) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain text, 42", "plain text, 42"},
      {"\x1b]0;title\x07", "\\u001b]0;title\\u0007"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"tab\tline\nreturn\r", "tab\\u0009line\\u000areturn\\u000d"},
      {"del\x7f", "del\\u007f"},
      {"\xc2\x9b" "2J", "\\u009b2J"},               // C1 control sequence introducer
      {"\xc2\xa0\xc3\xa9\xe2\x80\xa6\xf0\x9f\x8e\xb5", "\xc2\xa0\xc3\xa9\xe2\x80\xa6\xf0\x9f\x8e\xb5"},  // printable UTF-8 stays
      {"\xff\xfe", "\\xff\\xfe"},                   // not UTF-8
      {"\xc0\x9b", "\\xc0\\x9b"},                   // an overlong form of a control character
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
      {"\xe2\x80", "\\xe2\\x80"},                   // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printableText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace varkoon
