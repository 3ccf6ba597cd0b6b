/*
 * Pins the exact strings that the placeholder and number formatters in rk return. Each check
 * compares whole text, so a lost digit, a kept zero or a stray minus sign fails it.
 */
#include "engine/core/TextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFormat, FillsNumberedPlaceholders) {
  EXPECT_EQ(rk::Format("{0}<size=70> {1}</size>", {"1", "ST"}), "1<size=70> ST</size>");
  EXPECT_EQ(rk::Format(" (Level {0})", {"6"}), " (Level 6)");
  // Arguments are picked by index, not by order of appearance, and one may be used twice.
  EXPECT_EQ(rk::Format("{1}{0}{1}", {"a", "b"}), "bab");
  // Doubled braces are literal; a placeholder with no argument or a stray brace stays as written.
  EXPECT_EQ(rk::Format("{{0}} {0}", {"x"}), "{0} x");
  EXPECT_EQ(rk::Format("{2} {x} {", {"a"}), "{2} {x} {");
  EXPECT_EQ(rk::Format("}", {}), "}");
}

TEST(TextFormat, GeneralFormKeepsSevenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // Negative zero must print without its sign. 0.1f widened to double is about 0.10000000149,
  // which seven digits bring back to 0.1.
  const Case cases[] = {{2.0, "2"},       {1.5, "1.5"},         {0.0, "0"},     {-0.0, "0"},
                        {1234567.0, "1234567"}, {static_cast<double>(0.1f), "0.1"}, {3.25, "3.25"}};
  for (const Case& c : cases) EXPECT_EQ(rk::FormatGeneral(c.value), c.text) << c.value;
}

TEST(TextFormat, OneDecimalRoundsTheWidenedFloatHalfToEven) {
  struct Case {
    float value;
    const char* text;
  };
  // 1.25 is exact and ties to 1.2; single-precision 1.35 lies just above and 2.05 just below.
  const Case cases[] = {{3.0f, "3"}, {1.25f, "1.2"}, {1.35f, "1.4"}, {2.05f, "2"},
                        {0.75f, "0.8"}, {1.0f, "1"}, {12.34f, "12.3"}};
  for (const Case& c : cases) EXPECT_EQ(rk::FormatOneDecimal(static_cast<double>(c.value)), c.text) << c.value;
}

TEST(TextFormat, WholeNumbersRoundHalfAwayFromZero) {
  // 12.5 is a tie and goes to 13, where half-to-even would give 12.
  EXPECT_EQ(rk::FormatWhole(12.5), "13");
  EXPECT_EQ(rk::FormatWhole(0.4), "0");
  EXPECT_EQ(rk::FormatWhole(-0.4), "0");
  EXPECT_EQ(rk::FormatWhole(1062.0), "1062");
}

}  // namespace
