#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace rk::test {
namespace {

// One cleaner serves the name field, the player's stored name and the command line: what it
// keeps and whether a text is clean as given.
TEST(Utf8, ControlsAndBrokenSequencesAreDroppedWholeCharactersKept) {
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"Ana", "Ana"},
      {"J\xc3\xbcrgen \xe2\x98\x85", "J\xc3\xbcrgen \xe2\x98\x85"},  // two- and three-byte characters
      {"a\tb\nc\x7f" "d", "abcd"},
      {"a\xc2\x85" "b", "ab"},              // C1 control
      {"a\xe2\x80\xa8" "b", "ab"},          // line separator
      {"a\xc3" "b", "ab"},                  // cut sequence
      {"a\xc0\xaf" "b", "ab"},              // overlong '/'
      {"a\xed\xa0\x80" "b", "ab"},          // surrogate
      {"a\xf4\x90\x80\x80" "b", "ab"},      // beyond U+10FFFF
      {"\xf0\x9f\x8f\x81", "\xf0\x9f\x8f\x81"},  // four bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf8::WithoutControls(c.text), c.kept);
    EXPECT_EQ(utf8::IsClean(c.text), c.text == c.kept);
  }
  EXPECT_EQ(utf8::WithoutControls("\xc3\xa9t\x01\xc3\xa9", 2), "\xc3\xa9t");  // the limit counts characters kept
  EXPECT_EQ(utf8::WithoutControls("abc", 0), "abc");
}

}  // namespace
}  // namespace rk::test
