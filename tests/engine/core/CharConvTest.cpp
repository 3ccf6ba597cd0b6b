#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Random.h"

namespace rk {
namespace {

// The stand-in for standard libraries without floating-point to_chars/from_chars must write and
// read exactly what the standard functions do, so the race summary line is the same everywhere.
std::string StdShortest(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(CharConvTest, ShortestTextMatchesToChars) {
  const float fixed[] = {0.0f, -0.0f, 1.0f, -1.0f, 212.0f, 5.0f, 0.1f, 0.5f, 1.5e-5f, 1e-4f, 0.001f, 123456.0f,
                         1234567.0f, 1e7f, 1.2e7f, 3.4028235e38f, 1e-45f, 1.17549435e-38f, 62.375f, 1e10f, 100.0f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (float v : fixed) EXPECT_EQ(charconv_fallback::ShortestFloat(v), StdShortest(v)) << StdShortest(v);
  // Random bit patterns over the whole float range, and coin-like values.
  std::uint32_t state = 12345u;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    float v = 0.0f;
    std::memcpy(&v, &state, sizeof v);
    if (std::isnan(v)) continue;
    ASSERT_EQ(charconv_fallback::ShortestFloat(v), StdShortest(v));
    const float coins = static_cast<float>(i) * 0.25f;
    ASSERT_EQ(charconv_fallback::ShortestFloat(coins), StdShortest(coins));
  }
}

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
