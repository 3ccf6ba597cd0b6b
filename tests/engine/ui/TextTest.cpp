/*
 * Feeds marked-up strings to RichText::Parse and compares the styled characters it leaves in the
 * output vector, then measures Text components built on real rectangles. Plain and Sizes flatten
 * the styled characters into values that can be compared. The label tests change one Text step by
 * step, so an expectation depends on the assignments above it and can't be moved on its own.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace rk::test {
namespace {

// The cast keeps one byte per code point, so this suits ASCII text only; the UTF-8 test compares
// cp directly instead.
std::string Plain(const std::vector<StyledChar>& chars) {
  std::string s;
  for (const StyledChar& c : chars) s += static_cast<char>(c.cp);
  return s;
}

std::vector<float> Sizes(const std::vector<StyledChar>& chars) {
  std::vector<float> v;
  for (const StyledChar& c : chars) v.push_back(c.size);
  return v;
}

TEST(RichText, SizeMarkupSetsTheSizeOfWhatItEncloses) {
  struct Row {
    const char* markup;
    const char* text;
    std::vector<float> sizes;
  };
  const Row rows[] = {
      {"1<size=70> ST</size>", "1 ST", {100, 70, 70, 70}},  // the place label's default format
      {"a<size=50%>b</size>c", "abc", {100, 50, 100}},
      {"<size=+20>a</size><size=-20>b</size>", "ab", {120, 80}},
      {"<size=\"40\">a<size=30>b</size>c</size>d", "abcd", {40, 30, 40, 100}},
      {"<size=60>open", "open", {60, 60, 60, 60}},        // an unclosed tag runs to the end
      {"a</size>b", "a</size>b", {100, 100, 100, 100, 100, 100, 100, 100, 100}},  // nothing to close
      {"<size=big>x", "<size=big>x", std::vector<float>(11, 100)},              // not a size
      {"<b>x</b> <sup>", "x <sup>", std::vector<float>(7, 100)},
      {"3 < 4 > 2", "3 < 4 > 2", std::vector<float>(9, 100)},
  };
  // Shared by all rows without being cleared here, so the comparisons also rely on Parse replacing
  // what the vector held.
  std::vector<StyledChar> out;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.markup);
    // Relative sizes work from this base of 100: 50% gives 50, +20 gives 120 and -20 gives 80. A
    // closing tag goes back to the enclosing size, so c in the nested row is 40 again, not 100.
    RichText::Parse(r.markup, 100.0f, true, out);
    EXPECT_EQ(Plain(out), r.text);
    EXPECT_EQ(Sizes(out), r.sizes);
  }
  RichText::Parse("<size=70>x</size>", 100.0f, false, out);
  EXPECT_EQ(Plain(out), "<size=70>x</size>") << "markup off: shown as typed";
}

TEST(RichText, ColourMarkupOverridesTheLabelColour) {
  std::vector<StyledChar> out;
  RichText::Parse("a<color=#ff8000>b<color=#00000080>c</color></color>d", 10.0f, true, out);
  ASSERT_EQ(Plain(out), "abcd");
  EXPECT_FALSE(out[0].hasColor);
  EXPECT_TRUE(out[1].hasColor);
  // The green pair of #ff8000 is 0x80 = 128, about 0.502. The inner colour has eight digits, and
  // its last pair is the alpha.
  EXPECT_NEAR(out[1].color.g, 128.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(out[2].color.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_FALSE(out[3].hasColor);
}

TEST(RichText, Utf8DecodesAndBadBytesDoNotStopTheText) {
  std::vector<StyledChar> out;
  // Five bytes give four characters: 0xE9 would open a three-byte sequence, but '!' can't continue
  // one, so it becomes U+FFFD and '!' is still read.
  RichText::Parse("\xC3\xA9t\xE9!", 10.0f, true, out);  // "ét", a stray Latin-1 byte, "!"
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].cp, U'\u00E9');
  EXPECT_EQ(out[2].cp, U'\uFFFD');
  EXPECT_EQ(out[3].cp, U'!');
}

TEST_F(UiFixture, LabelsMeasureWrapAndShrinkWithSizeMarkup) {
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {2000, 400}})
                    .AddComponent<Text>();
  label.fontSize = 100.0f;
  label.text = "ST";
  const float full = label.preferredWidth();
  EXPECT_GT(full, 100.0f);
  label.text = "<size=70>ST</size>";
  EXPECT_NEAR(label.preferredWidth(), full * 0.7f, 1.0f);
  EXPECT_NEAR(label.preferredHeight(), label.face().LineHeight(70.0f), 0.5f);

  label.text = "GO GO GO";
  const float oneLine = label.preferredWidth();
  EXPECT_EQ(label.lineCount(), 1);
  // Eight tenths of the full width holds two of the three words, which forces exactly one break.
  label.gameObject().GetComponent<RectTransform>()->SetSizeDelta(Vec2(oneLine * 0.8f, 400.0f));
  EXPECT_EQ(label.lineCount(), 2) << "breaks at the last space that fits";
  const auto& lines = label.LayoutFor(oneLine * 0.8f).lines;
  EXPECT_EQ(lines[0].count, 6u);  // "GO GO " stays, trailing space not counted in its width
  EXPECT_LT(lines[0].width, oneLine * 0.8f);
  EXPECT_NEAR(label.preferredWidth(), oneLine, 1e-3f) << "the preferred width never wraps";

  label.wrap = false;
  EXPECT_EQ(label.lineCount(), 1);
  label.text = "a\n\nb";
  EXPECT_EQ(label.lineCount(), 3);
}

TEST_F(UiFixture, AShrinkingLabelFitsItsRectangleDownToItsSmallestSize) {
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}})
                    .AddComponent<Text>();
  label.wrap = false;
  label.fontSize = 80.0f;
  label.minFontSize = 20.0f;
  label.text = "$12";
  EXPECT_EQ(label.fitScale(), 1.0f);  // fits: never grows
  label.text = "$9999999";
  const float natural = label.face().Width(label.text, 80.0f);
  EXPECT_NEAR(label.preferredWidth(), natural, 0.5f);  // the measure the layout uses
  EXPECT_NEAR(label.fitScale(), 300.0f / natural, 1e-3f);
  for (const Rect& g : label.GlyphBoxes()) {
    // The rectangle is 300 wide around a centred pivot, so it spans -150 to 150; the half unit is
    // tolerance.
    EXPECT_GE(g.x, -150.5f);
    EXPECT_LE(g.max().x, 150.5f);
  }
  label.text = std::string(40, 'W');
  // The floor is minFontSize / fontSize = 20 / 80.
  EXPECT_FLOAT_EQ(label.fitScale(), 0.25f);  // stops at the smallest size and overflows
  // A smallest size of zero turns shrinking off, so even this overlong text keeps its full size.
  label.minFontSize = 0.0f;
  EXPECT_EQ(label.fitScale(), 1.0f);
}

}  // namespace
}  // namespace rk::test
