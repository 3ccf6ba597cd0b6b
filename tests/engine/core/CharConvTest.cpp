#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>


namespace rk {
namespace {

// The stand-in for standard libraries without floating-point from_chars must read exactly what
// the standard function does, so flags and rich-text sizes mean the same everywhere.
TEST(CharConvTest, ParseFloatMatchesFromChars) {
  const char* texts[] = {"0", "-0", "1.5", "-2.25", ".5", "5.", "1e3", "1E-3", "-1e+2", "3.4028235e38", "1e39", "1e-50", "1e-45",
                         "inf", "-inf", "nan", "+1", " 1", "1 ", "", "-", "0x10", "1e", "e5", "--1", "1-2", "abc", "1.2.3"};
  for (const char* t : texts) {
    float expected = 0.0f, got = 0.0f;
    const char* end = t + std::strlen(t);
    const auto r = std::from_chars(t, end, expected);
    const bool stdOk = r.ec == std::errc() && r.ptr == end;
    const bool ok = charconv_fallback::ParseFloat(t, end, got);
    EXPECT_EQ(ok, stdOk) << '"' << t << "\" (from_chars " << static_cast<int>(r.ec) << ")";
    if (ok && stdOk && !std::isnan(expected)) {
      EXPECT_EQ(got, expected) << t;
    }
  }
}

TEST(CharConvTest, FixedTextRoundsLikeToChars) {
  EXPECT_EQ(FixedText(62.375, 3), "62.375");
  EXPECT_EQ(FixedText(0.0625, 3), "0.062");
  EXPECT_EQ(FixedText(1.0005, 3), "1.000");  // 1.0005 is a little below in binary
  EXPECT_EQ(FixedText(-2.5, 0), "-2");
  EXPECT_EQ(FixedText(284.56, 1), "284.6");
}

}  // namespace
}  // namespace rk
