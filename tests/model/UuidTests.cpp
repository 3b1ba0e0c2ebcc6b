/*
 * Checks that random identifiers have the version 4 text form, survive a round trip through parse
 * and do not repeat, and that parse is strict about everything but letter case.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "model/Uuid.hpp"

namespace varkoon {
namespace {

TEST(Uuid, RandomIsVersion4InUpperCaseAndRoundTrips) {
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Uuid id = Uuid::random();
    const std::string text = id.toString();
    ASSERT_EQ(text.size(), 36u);
    // The version digit is the first character of the third group, after 8 + 1 + 4 + 1 characters.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(text.find_first_of("89AB", 19), std::string::npos);
    for (const char c : text) EXPECT_FALSE(c >= 'a' && c <= 'f');
    EXPECT_EQ(Uuid::parse(text), id);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParseAcceptsEitherCaseAndRejectsMalformedText) {
  const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  ASSERT_TRUE(upper);
  EXPECT_EQ(Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), upper);
  // The bad texts lack hyphens, are one digit short or long, or have a wrong character where a
  // digit or hyphen belongs.
  const char* bad[] = {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                       "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                       "E621E1F8-C36C-495A-93FC+0C247A3E6E5F", "E621E1F8--36C-495A-93FC-0C247A3E6E5F"};
  for (const char* text : bad) EXPECT_FALSE(Uuid::parse(text)) << text;
}

}  // namespace
}  // namespace varkoon
