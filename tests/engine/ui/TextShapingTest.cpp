// Names in other scripts, right to left, and with emoji: shaped through the fallback faces, none
// drawn as the missing-glyph box.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace rk::test {
namespace {

std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (std::size_t pos = 0; pos < s.size();) out.push_back(utf8::Next(s, pos));
  return out;
}

/// How much of two baked distance fields differ (1 when their sizes do).
float Difference(Font& font, const Font::BakedGlyph& a, const Font::BakedGlyph& b) {
  if (a.width != b.width || a.height != b.height) return 1.0f;
  const Image& atlas = font.atlas()->image();
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (std::abs(atlas.At(a.x + x, a.y + y).a - atlas.At(b.x + x, b.y + y).a) > 0.1f) ++differing;
  return static_cast<float>(differing) / static_cast<float>(std::max(1, a.width * a.height));
}

struct Name {
  const char* text;
  const char* script;
};
const Name kNames[] = {
    {"مريم", "Arabic, right to left"},
    {"अनन्या", "Devanagari"},
    {"李小龙", "Chinese"},
    {"Zoë 🚀", "Latin with an emoji"},
    {"יעל", "Hebrew"},
    {"Ana مريم 7", "Latin and Arabic"},
};

TEST(TextShaping, EveryNameIsDrawnWithRealGlyphsNeverTheMissingBox) {
  for (const FontPtr& primary : {Font::DefaultBold(), Font::DefaultRegular()}) {
    for (const Name& name : kNames) {
      SCOPED_TRACE(std::string(name.script) + " in " + primary->file().filename().string());
      const std::u32string line = Decode(name.text);
      std::vector<Font::ShapedGlyph> glyphs;
      primary->Shape(line, glyphs);
      ASSERT_FALSE(glyphs.empty());
      std::set<std::uint32_t> clusters;
      for (const Font::ShapedGlyph& g : glyphs) {
        ASSERT_NE(g.font, nullptr);
        ASSERT_LT(g.cluster, line.size());
        clusters.insert(g.cluster);
        EXPECT_NE(g.index, 0u) << "U+" << std::hex << static_cast<std::uint32_t>(line[g.cluster]) << " in "
                               << g.font->file();
        if (line[g.cluster] == U' ') continue;
        // Not the face's box, nor the question mark that stands in for a character no face has.
        const Font::BakedGlyph& drawn = g.font->BakeIndex(g.index);
        const Font::BakedGlyph& box = g.font->BakeIndex(0);
        ASSERT_FALSE(drawn.empty) << "U+" << std::hex << static_cast<std::uint32_t>(line[g.cluster]);
        if (!box.empty) {
          EXPECT_GT(Difference(*g.font, drawn, box), 0.05f);
        }
        EXPECT_NE(g.index, g.font->GlyphIndex(U'?'));
        EXPECT_GT(g.advance, 0.0f);
      }
      EXPECT_EQ(*clusters.begin(), 0u) << "the first character is drawn";
      EXPECT_GT(primary->Width(name.text, 40.0f), 0.0f);
    }
  }
}

TEST(TextShaping, ArabicJoinsAndRunsRightToLeftDevanagariFormsConjuncts) {
  const FontPtr font = Font::DefaultBold();
  std::vector<Font::ShapedGlyph> glyphs;

  // Arabic: in display order the first letter is the rightmost, and the joined forms differ
  // from the letters alone.
  const std::u32string maryam = Decode("مريم");
  font->Shape(maryam, glyphs);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs.back().cluster, 0u);
  EXPECT_EQ(glyphs.front().cluster, 3u);
  const Font& arabic = font->FaceFor(maryam[0]);  // DejaVu's own Arabic, shaped
  int joined = 0;
  for (const Font::ShapedGlyph& g : glyphs) joined += g.index != arabic.GlyphIndex(maryam[g.cluster]) ? 1 : 0;
  EXPECT_GE(joined, 3);

  // Mixed: the Latin word stays on the left, the Arabic one reads from the right.
  const std::u32string mixed = Decode("Ana مريم");
  font->Shape(mixed, glyphs);
  ASSERT_GE(glyphs.size(), 8u);
  EXPECT_EQ(glyphs.front().cluster, 0u);
  EXPECT_EQ(glyphs.back().cluster, 4u);

  // Digits read left to right: after an Arabic word they go to its left (the word reads from
  // the right); after Latin they stay in place.
  font->Shape(Decode("مريم 12"), glyphs);
  ASSERT_EQ(glyphs.size(), 7u);
  EXPECT_EQ(glyphs[0].cluster, 5u);
  EXPECT_EQ(glyphs[1].cluster, 6u);
  EXPECT_EQ(glyphs.back().cluster, 0u);
  font->Shape(U"Zo 12", glyphs);
  ASSERT_EQ(glyphs.size(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(glyphs[i].cluster, i);

  // Devanagari: na + virama + ya becomes a conjunct, so fewer glyphs than characters.
  const std::u32string ananya = Decode("अनन्या");
  font->Shape(ananya, glyphs);
  EXPECT_LT(glyphs.size(), ananya.size());

  // Chinese and emoji come from the fallback faces.
  EXPECT_NE(&font->FaceFor(U'李'), font.get());
  EXPECT_NE(&font->FaceFor(U'\U0001F680'), font.get());

  // Latin is still DejaVu's, kerned as before.
  font->Shape(U"AV", glyphs);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].font, font.get());
  EXPECT_LT(font->Width("AV", 100.0f), (font->Advance(U'A', 100.0f) + font->Advance(U'V', 100.0f)));
}

TEST(TextShaping, ACharacterNoFaceHasIsAQuestionMark) {
  const FontPtr font = Font::DefaultBold();
  std::vector<Font::ShapedGlyph> glyphs;
  font->Shape(U"a\U0010FFFD", glyphs);  // private use: no face draws it
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[1].index, font->GlyphIndex(U'?'));
  EXPECT_FLOAT_EQ(font->Width("\xF4\x8F\xBF\xBD", 10.0f), font->Advance(U'?', 10.0f));
}

TEST_F(UiFixture, ANameInAnyScriptIsKeptByTheEntryAndShrinksToFitItsLabel) {
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}})
                    .AddComponent<Text>();
  label.fontSize = 60.0f;
  label.minFontSize = 40.0f;
  label.wrap = false;
  InputField& field = label.gameObject().AddComponent<InputField>();
  field.textComponent = label;
  field.characterLimit = 24;
  Frames(1);
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.script);
    field.SetText(name.text);
    EXPECT_EQ(field.text(), name.text);
    Frames(1);
    EXPECT_EQ(label.text, name.text);
    EXPECT_EQ(label.lineCount(), 1);
    EXPECT_NEAR(label.preferredWidth(), label.face().Width(name.text, 60.0f), 0.01f);
    for (const Rect& box : label.GlyphBoxes()) EXPECT_LE(box.width * box.height, 100.0f * 100.0f);
  }
  // Too wide: cut at a whole character, and what is kept fits at the smallest size.
  std::string wide;
  for (int i = 0; i < 6; ++i) wide += "李小龙";
  field.SetText(wide);
  EXPECT_LT(field.text().size(), wide.size());
  EXPECT_EQ(wide.rfind(field.text(), 0), 0u) << "a prefix";
  EXPECT_EQ(field.text().size() % 3, 0u) << "whole characters";
  EXPECT_LE(label.face().Width(field.text(), 40.0f), 600.0f);
  Frames(1);
  EXPECT_GE(label.fitScale(), 40.0f / 60.0f - 1e-4f);
}

}  // namespace
}  // namespace rk::test
