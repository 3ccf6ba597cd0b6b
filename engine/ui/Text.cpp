/*
 * Lays a label out into lines of positioned glyphs and turns them into textured quads. Build
 * parses the markup, places glyphs with a running pen and cuts lines; LayoutFor keeps its results
 * and calls it again only when an input has changed. The measuring methods and Populate both go
 * through LayoutFor, so measured and drawn lines agree. Alignment, colour and the caret are
 * applied in Populate and need no new layout.
 */
#include "engine/ui/Text.h"

#include <algorithm>

namespace rk {

// The layout caches and the scratch buffer are not copied, so the copy lays itself out on first
// use. Its caret starts hidden whatever the source shows.
Text::Text(const Text& other)
    : Graphic(other),
      text(other.text),
      fontSize(other.fontSize),
      font(other.font),
      alignment(other.alignment),
      wrap(other.wrap),
      verticalOverflow(other.verticalOverflow),
      richText(other.richText),
      lineSpacing(other.lineSpacing),
      caretVisible(false) {}

Font& Text::face() const { return font ? *font : *Font::Default(); }

// Wrapped and unwrapped layouts have separate slots, so preferredSize, which may ask for both,
// does not evict one with the other. The returned reference is into the slot and changes with the
// next rebuild of it. A new field that affects Build must join this comparison, or stale lines
// will be returned.
const Text::Layout& Text::LayoutFor(float maxWidth) const {
  Cache& c = maxWidth > 0.0f ? wrapped_ : unwrapped_;
  const Font* f = &face();
  if (!c.valid || c.text != text || c.fontSize != fontSize || c.maxWidth != maxWidth || c.lineSpacing != lineSpacing ||
      c.richText != richText || c.font != f) {
    c.text = text;
    c.fontSize = fontSize;
    c.maxWidth = maxWidth;
    c.lineSpacing = lineSpacing;
    c.richText = richText;
    c.font = f;
    Build(c, maxWidth);
    c.valid = true;
  }
  return c.layout;
}

void Text::Build(Cache& cache, float maxWidth) const {
  Font& f = face();
  Layout& out = cache.layout;
  out.glyphs.clear();
  out.lines.clear();
  RichText::Parse(text, fontSize, richText, scratch_);

  std::size_t lineStart = 0;
  float pen = 0.0f;
  std::size_t lastSpace = static_cast<std::size_t>(-1);  ///< glyph index of the last break chance
  float endSize = fontSize;                              ///< size at the end of the line, for empty lines

  // Closes the line at glyph index `end` and starts the next one there. Line height comes from the
  // tallest ascent, deepest descent (zero or below) and largest gap among its glyphs, so mixed
  // sizes share one baseline.
  auto finishLine = [&](std::size_t end) {
    Line line;
    line.first = lineStart;
    line.count = end - lineStart;
    float width = 0.0f, ascent = 0.0f, descent = 0.0f, gap = 0.0f;
    for (std::size_t i = lineStart; i < end; ++i) {
      const Glyph& g = out.glyphs[i];
      // Trailing spaces add nothing to the width, which keeps centred and right-aligned lines
      // flush. Spaces between words still count through the x of the glyph after them.
      if (g.ch.cp != U' ') width = std::max(width, g.x + g.advance);
      ascent = std::max(ascent, f.Ascent(g.ch.size));
      descent = std::min(descent, f.Descent(g.ch.size));
      gap = std::max(gap, f.LineGap(g.ch.size));
    }
    // An empty line has no glyph to measure, so it takes the size in force at its line feed, or
    // the label's size for an empty text.
    if (line.count == 0) {
      ascent = f.Ascent(endSize);
      descent = f.Descent(endSize);
      gap = f.LineGap(endSize);
    }
    line.width = width;
    line.ascent = ascent;
    line.descent = descent;
    line.height = (ascent - descent + gap) * lineSpacing;
    out.lines.push_back(line);
    lineStart = end;
    lastSpace = static_cast<std::size_t>(-1);
  };

  for (const StyledChar& ch : scratch_) {
    endSize = ch.size;
    if (ch.cp == U'\n') {
      finishLine(out.glyphs.size());
      pen = 0.0f;
      continue;
    }
    if (ch.cp == U'\r') continue;
    float advance = f.Advance(ch.cp, ch.size);
    if (out.glyphs.size() > lineStart) {
      const Glyph& prev = out.glyphs.back();
      // Kerning applies between neighbours of one line and one size; the line's first glyph has no
      // partner.
      if (prev.ch.size == ch.size) pen += f.Kerning(prev.ch.cp, ch.cp, ch.size);
    }
    const bool space = ch.cp == U' ';
    // A space never starts a new line, and a line's first glyph is kept however wide it is, so
    // each line makes progress. The small margin absorbs rounding when the width was itself
    // measured from this text.
    if (maxWidth > 0.0f && !space && out.glyphs.size() > lineStart && pen + advance > maxWidth + 0.01f) {
      if (lastSpace != static_cast<std::size_t>(-1) && lastSpace + 1 < out.glyphs.size()) {
        // Carry the word after the last space down to the next line.
        const std::size_t carryFrom = lastSpace + 1;
        finishLine(carryFrom);
        // With a width of 100 and advances of 20, "ab cde" overflows at 'e' with the pen at 100.
        // 'c' stood at 60, so 'c' and 'd' move to 0 and 20 and 'e' follows at 40.
        const float shift = out.glyphs[carryFrom].x;
        for (std::size_t i = carryFrom; i < out.glyphs.size(); ++i) out.glyphs[i].x -= shift;
        pen -= shift;
      } else if (lastSpace != static_cast<std::size_t>(-1)) {
        finishLine(out.glyphs.size());  // the line ends with its space; this word starts the next
        pen = 0.0f;
      } else {
        finishLine(out.glyphs.size());  // one word longer than the line: break inside it
        pen = 0.0f;
      }
    }
    out.glyphs.push_back(Glyph{ch, pen, advance});
    pen += advance;
    if (space) lastSpace = out.glyphs.size() - 1;
  }
  // The last line has no line feed behind it. This also gives an empty text one line, so it keeps
  // a height and a place for the caret.
  finishLine(out.glyphs.size());

  out.width = 0.0f;
  out.height = 0.0f;
  for (const Line& l : out.lines) {
    out.width = std::max(out.width, l.width);
    out.height += l.height;
  }
}

float Text::preferredWidth() const { return LayoutFor(0.0f).width; }

float Text::preferredHeight() const { return LayoutFor(wrap ? rectTransform().rect().width : 0.0f).height; }

int Text::lineCount() const {
  return static_cast<int>(LayoutFor(wrap ? rectTransform().rect().width : 0.0f).lines.size());
}

void Text::Populate(UiMesh& mesh, float alpha) {
  const Rect r = rectTransform().rect();
  const Layout& layout = LayoutFor(wrap ? r.width : 0.0f);
  Font& f = face();
  const Mat4 toScreen = transform().localToWorldMatrix();
  const float hShare = HorizontalShare(alignment);
  const float vShare = VerticalShareFromTop(alignment);
  // The spare height is shared out above the text: with a top edge at 50, a height of 100, 40 of
  // text and a middle anchor, the first line starts at 50 - 60 * 0.5 = 20.
  float top = r.max().y - (r.height - layout.height) * vShare;
  const Texture* atlasTexture = nullptr;
  const float k = 1.0f / Font::kBakeSize;

  float caretX = r.min().x + r.width * hShare, caretBase = top - f.Ascent(fontSize);
  float caretAscent = f.Ascent(fontSize), caretDescent = f.Descent(fontSize);
  for (const Line& line : layout.lines) {
    const float baseline = top - line.ascent;
    top -= line.height;
    // Checked before the caret values change, so when lines are cut off the caret stays at the end
    // of the last line drawn.
    if (verticalOverflow == VerticalOverflow::Truncate && baseline + line.descent < r.min().y - 0.5f) break;
    const float left = r.min().x + (r.width - line.width) * hShare;
    caretX = left + line.width;
    caretBase = baseline;
    caretAscent = line.ascent;
    caretDescent = line.descent;
    if (line.count > 0) {
      // Measured from the last glyph, not the line width, so the caret also moves past trailing
      // spaces.
      const Glyph& last = layout.glyphs[line.first + line.count - 1];
      caretX = left + last.x + last.advance;
    }
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      const Glyph& g = layout.glyphs[i];
      const Font::BakedGlyph& baked = f.Bake(g.ch.cp);
      if (baked.empty) continue;
      if (!atlasTexture) atlasTexture = f.atlas().get();
      // Glyph bitmaps are baked at one size; s scales their pixel offsets and dimensions to this
      // character's size.
      const float s = g.ch.size * k;
      const float x0 = left + g.x + baked.left * s;
      const float y1 = baseline + baked.top * s;
      const Vec2 lo(x0, y1 - static_cast<float>(baked.height) * s);
      const Vec2 hi(x0 + static_cast<float>(baked.width) * s, y1);
      Vec2 uvLo, uvHi;
      f.GlyphUv(baked, uvLo, uvHi);
      Color c = g.ch.hasColor ? g.ch.color : color;
      c *= tint;
      c.a *= alpha;
      mesh.Quad(atlasTexture, true, toScreen, lo, hi, uvLo, uvHi, c);
    }
  }
  if (caretVisible) {
    const float w = std::max(2.0f, fontSize * 0.06f);
    mesh.Quad(nullptr, false, toScreen, Vec2(caretX, caretBase + caretDescent), Vec2(caretX + w, caretBase + caretAscent),
              Vec2(0.0f), Vec2(1.0f), DrawColor(alpha));
  }
}

}  // namespace rk
