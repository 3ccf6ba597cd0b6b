#pragma once
/// A label: text in a TrueType face at a size and colour, aligned in its rectangle, wrapped at
/// its width, with inline <size=N> and <color=#rrggbb> markup (see RichText).
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace rk {

class Text : public Graphic {
  RK_COMPONENT(Text)

 public:
  enum class VerticalOverflow {
    Overflow,  ///< lines below the rectangle are still drawn
    Truncate,  ///< lines that do not fit are left out
  };

  Text() = default;
  Text(const Text& other);

  std::string text;
  float fontSize = 36.0f;
  FontPtr font;  ///< none: Font::Default()
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  ///< break lines at the rectangle's width (between words where it can)
  VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
  bool richText = true;
  float lineSpacing = 1.0f;
  /// Above 0 (and below fontSize): a label that does not wrap shrinks, down to this size, until
  /// its text fits its rectangle (in width and height); it never grows past fontSize.
  float minFontSize = 0.0f;
  /// Draws a text caret after the last character (input fields blink it).
  bool caretVisible = false;

  /// Width of the longest line without wrapping.
  [[nodiscard]] float preferredWidth() const;
  /// Height of all lines wrapped at the current width.
  [[nodiscard]] float preferredHeight() const;
  [[nodiscard]] Vec2 preferredSize() const override { return {preferredWidth(), preferredHeight()}; }
  /// Number of lines at the current width.
  [[nodiscard]] int lineCount() const;
  /// The factor (at most 1) that the label's sizes are drawn at: below 1 when minFontSize lets
  /// a text too big for the rectangle shrink.
  [[nodiscard]] float fitScale() const;
  /// The ink box of every glyph as drawn, in the label's local rectangle space (the picture of
  /// each glyph without its distance-field margin; spaces have none).
  [[nodiscard]] std::vector<Rect> GlyphBoxes() const;

  void Populate(UiMesh& mesh, float alpha) override;

  /// One laid-out character: pen position and style.
  struct Glyph {
    StyledChar ch;         ///< the (first) character it draws, with its style
    float x = 0.0f;        ///< pen position from the line's left edge
    float advance = 0.0f;
    Font* font = nullptr;  ///< the face that draws it (the label's or a fallback)
    std::uint32_t index = 0;  ///< glyph index in that face
    Vec2 offset{0.0f};     ///< from the pen, pixels (y up), for marks placed by the shaper
  };
  struct Line {
    std::size_t first = 0, count = 0;  ///< range in glyphs
    float width = 0.0f;                ///< without trailing spaces
    float ascent = 0.0f, descent = 0.0f, height = 0.0f;
  };
  struct Layout {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    float width = 0.0f, height = 0.0f;
  };
  /// Lays the text out, wrapping at maxWidth when it is positive.
  [[nodiscard]] const Layout& LayoutFor(float maxWidth) const;
  [[nodiscard]] Font& face() const;

 private:
  struct Cache {
    bool valid = false;
    std::string text;
    float fontSize = 0.0f, maxWidth = 0.0f, lineSpacing = 0.0f;
    bool richText = false;
    const Font* font = nullptr;
    Layout layout;
    /// What the layout was made from: it stands while all of this does.
    auto source() { return std::tie(text, fontSize, maxWidth, lineSpacing, richText, font); }
  };
  void Build(Cache& cache, float maxWidth) const;
  /// Calls f(line, left, baseline, glyph, baked, quadMin, quadMax, scale) for every glyph drawn,
  /// in local space.
  template <typename F>
  void ForEachDrawn(F&& f) const;

  mutable Cache wrapped_, unwrapped_;
  mutable std::vector<StyledChar> scratch_;
  mutable std::u32string line_;
  mutable std::vector<Font::ShapedGlyph> shaped_;
};

}  // namespace rk
