#include "engine/platform/QueryString.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

using Args = std::vector<std::string>;

TEST(QueryStringTest, TurnsNamesAndValuesIntoFlags) {
  struct Case {
    const char* query;
    Args args;
  };
  const Case cases[] = {
      {"", {}},
      {"?", {}},
      {"?autoplay&races=3&seed=7", {"--autoplay", "--races", "3", "--seed", "7"}},
      {"autoplay", {"--autoplay"}},                               // no leading '?'
      {"?&&headless&", {"--headless"}},                           // empty parts skipped
      {"?cohort=New%20Enemy+Count", {"--cohort", "New Enemy Count"}},
      {"?data-dir=%2Ftmp%2Fa%3Db", {"--data-dir", "/tmp/a=b"}},   // decoded after splitting
      {"?seed=", {"--seed", ""}},                                 // an empty value is still a value
      {"?a=b=c", {"--a", "b=c"}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto args = QueryToArguments(c.query, error);
    ASSERT_TRUE(args) << c.query << ": " << error;
    EXPECT_EQ(*args, c.args) << c.query;
  }
}

TEST(QueryStringTest, RefusesMalformedEscapes) {
  for (const char* query : {"?seed=%", "?seed=7%4", "?cohort=%G1", "?%zz=1"}) {
    std::string error;
    EXPECT_FALSE(QueryToArguments(query, error)) << query;
    EXPECT_NE(error.find("escape"), std::string::npos) << query;
  }
}

TEST(QueryStringTest, ControlCharactersReachTheFlagParserUndecorated) {
  // The command-line parser refuses control characters in text values; the query string must
  // hand them over as they are, not drop them.
  std::string error;
  const auto args = QueryToArguments("?cohort=a%0Ab", error);
  ASSERT_TRUE(args);
  EXPECT_EQ((*args)[1], "a\nb");
}

}  // namespace
}  // namespace rk
