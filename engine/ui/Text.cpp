/*
 * Lays styled text out into lines and draws it as glyph quads with an optional caret. Build parses
 * the markup, shapes one source line at a time and breaks it at the given width; LayoutFor caches
 * the outcome until one of its inputs changes. ForEachDrawn places that layout in the rectangle,
 * applying alignment, shrinking and truncation, and both Populate and GlyphBoxes go through it, so
 * measured boxes match what is drawn. Measuring works from the rectangle's current size, so a size
 * changed later can give a different answer.
 */
#include "engine/ui/Text.h"

#include <algorithm>

namespace rk {

// The caches and scratch buffers are left at their defaults, so the copy lays itself out on first
// use, and it starts without a caret.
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
      minFontSize(other.minFontSize),
      caretVisible(false) {}

Font& Text::face() const { return font ? *font : *Font::Default(); }

const Text::Layout& Text::LayoutFor(float maxWidth) const {
  // Two caches let a label be measured unwrapped and wrapped in turn without one request
  // discarding the other's layout. The returned reference is overwritten by the next rebuild of
  // the same cache.
  Cache& c = maxWidth > 0.0f ? wrapped_ : unwrapped_;
  const Font* f = &face();
  const auto source = std::tie(text, fontSize, maxWidth, lineSpacing, richText, f);
  if (!c.valid || c.source() != source) {
    c.source() = source;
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

  auto finishLine = [&](std::size_t end) {
    Line line;
    line.first = lineStart;
    line.count = end - lineStart;
    float width = 0.0f, ascent = 0.0f, descent = 0.0f, gap = 0.0f;
    for (std::size_t i = lineStart; i < end; ++i) {
      const Glyph& g = out.glyphs[i];
      // Spaces do not count towards the width, so a line that ends in blanks is aligned by its
      // last visible character.
      if (g.ch.cp != U' ') width = std::max(width, g.x + g.advance);
      ascent = std::max(ascent, f.Ascent(g.ch.size));
      descent = std::min(descent, f.Descent(g.ch.size));
      gap = std::max(gap, f.LineGap(g.ch.size));
    }
    // A line without glyphs still needs a height: it takes that of endSize, the size last seen.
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

  // Each line of the source is shaped whole, then laid out glyph by glyph in display order.
  auto place = [&](const StyledChar& ch, const Font::ShapedGlyph& sg) {
    const float advance = sg.advance * ch.size;
    const bool space = ch.cp == U' ';
    // A space may hang past the edge rather than start a line, a zero-advance mark stays with its
    // base, and a line holding no glyph yet takes one whatever its width, so a very narrow
    // rectangle still makes progress. The 0.01 absorbs rounding.
    if (maxWidth > 0.0f && !space && advance > 0.0f && out.glyphs.size() > lineStart && pen + advance > maxWidth + 0.01f) {
      if (lastSpace != static_cast<std::size_t>(-1) && lastSpace + 1 < out.glyphs.size()) {
        // Carry the word after the last space down to the next line.
        const std::size_t carryFrom = lastSpace + 1;
        // With 10-pixel advances, "aa bb" at width 45 breaks on the last b: the first line keeps
        // glyphs 0 to 2, the first b moves from x 30 to 0 and pen drops from 40 to 10. finishLine
        // clears lastSpace, hence the index taken beforehand.
        finishLine(carryFrom);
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
    out.glyphs.push_back(Glyph{ch, pen, advance, sg.font, sg.index, Vec2(sg.xOffset, sg.yOffset) * ch.size});
    pen += advance;
    if (space) lastSpace = out.glyphs.size() - 1;
  };
  for (std::size_t i = 0; i < scratch_.size();) {
    std::size_t j = i;
    line_.clear();
    while (j < scratch_.size() && scratch_[j].cp != U'\n') {
      line_.push_back(scratch_[j].cp);
      ++j;
    }
    f.Shape(line_, shaped_);
    for (const Font::ShapedGlyph& sg : shaped_) {
      // cluster indexes the characters handed to Shape, so adding i finds the source character and
      // its style.
      const StyledChar& ch = scratch_[i + sg.cluster];
      endSize = ch.size;
      if (ch.cp == U'\r') continue;
      place(ch, sg);
    }
    if (j < scratch_.size()) {
      endSize = scratch_[j].size;
      finishLine(out.glyphs.size());
      pen = 0.0f;
      ++j;
    }
    i = j;
  }
  // Closes the last line even when it is empty, so empty text has one line and text ending in a
  // line feed has an empty one after it.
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

float Text::fitScale() const {
  if (minFontSize <= 0.0f || minFontSize >= fontSize || wrap) return 1.0f;
  const Rect r = rectTransform().rect();
  const Layout& layout = LayoutFor(0.0f);
  float k = 1.0f;
  if (layout.width > r.width && layout.width > 0.0f) k = std::min(k, r.width / layout.width);
  if (layout.height > r.height && layout.height > 0.0f) k = std::min(k, r.height / layout.height);
  // At fontSize 40 and minFontSize 20, text 160 wide in a rectangle 100 wide is drawn at 0.625; at
  // 400 wide the ratio 0.25 is raised to 0.5 and the text overflows.
  return std::max(k, minFontSize / fontSize);
}

namespace {

const Font::BakedGlyph& BakedOf(const Text::Glyph& g, Font& label) {
  return g.font ? g.font->BakeIndex(g.index) : label.Bake(g.ch.cp);
}

}  // namespace

// Starts each line it reaches with a call whose glyph is null, also for an empty line, then calls
// f for the glyphs that have a picture.
template <typename F>
void Text::ForEachDrawn(F&& f) const {
  const Rect r = rectTransform().rect();
  const Layout& layout = LayoutFor(wrap ? r.width : 0.0f);
  Font& face = this->face();
  const float fit = fitScale();
  const float hShare = HorizontalShare(alignment);
  const float vShare = VerticalShareFromTop(alignment);
  // A 60-high layout centred in a 100-high rectangle starts 20 below the top; a centred one that
  // is too tall gives a negative remainder and sticks out equally above and below.
  float top = r.max().y - (r.height - layout.height * fit) * vShare;
  const float k = fit / Font::kBakeSize;
  for (const Line& line : layout.lines) {
    const float baseline = top - line.ascent * fit;
    top -= line.height * fit;
    if (verticalOverflow == VerticalOverflow::Truncate && baseline + line.descent * fit < r.min().y - 0.5f) break;
    float left = r.min().x + (r.width - line.width * fit) * hShare;
    // A glyph whose picture overhangs its pen box (a J, a Y at the edge) is kept inside the
    // rectangle when the line's ink fits it.
    float inkLo = 1e30f, inkHi = -1e30f;
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      const Glyph& g = layout.glyphs[i];
      const Font::BakedGlyph& baked = BakedOf(g, face);
      if (baked.empty) continue;
      const float s = g.ch.size * k;
      const float margin = static_cast<float>(Font::kBakePadding) * s;
      const float x = left + (g.x + g.offset.x) * fit;
      inkLo = std::min(inkLo, x + baked.left * s + margin);
      inkHi = std::max(inkHi, x + (baked.left + static_cast<float>(baked.width)) * s - margin);
    }
    // Nothing drawn leaves inkHi below inkLo, and ink wider than the rectangle could not satisfy
    // both edges, so in those cases the line stays where alignment put it.
    if (inkHi > inkLo && inkHi - inkLo <= r.width) {
      if (inkLo < r.min().x) left += r.min().x - inkLo;
      else if (inkHi > r.max().x) left -= inkHi - r.max().x;
    }
    f(line, left, baseline, nullptr, nullptr, Vec2(0.0f), Vec2(0.0f), 0.0f);
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      const Glyph& g = layout.glyphs[i];
      const Font::BakedGlyph& baked = BakedOf(g, face);
      if (baked.empty) continue;
      const float s = g.ch.size * k;
      // s already includes fit, while pen positions and offsets are in layout pixels and must be
      // scaled by it here.
      const float x0 = left + (g.x + g.offset.x) * fit + baked.left * s;
      const float y1 = baseline + g.offset.y * fit + baked.top * s;
      const Vec2 lo(x0, y1 - static_cast<float>(baked.height) * s);
      const Vec2 hi(x0 + static_cast<float>(baked.width) * s, y1);
      f(line, left, baseline, &g, &baked, lo, hi, s);
    }
  }
}

std::vector<Rect> Text::GlyphBoxes() const {
  std::vector<Rect> out;
  ForEachDrawn([&](const Line&, float, float, const Glyph* g, const Font::BakedGlyph*, Vec2 lo, Vec2 hi, float s) {
    if (!g) return;
    const float margin = static_cast<float>(Font::kBakePadding) * s;
    const Vec2 a = lo + Vec2(margin), b = hi - Vec2(margin);
    if (b.x > a.x && b.y > a.y) out.push_back(Rect{a.x, a.y, b.x - a.x, b.y - a.y});
  });
  return out;
}

void Text::Populate(UiMesh& mesh, float alpha) {
  Font& f = face();
  const Mat4 toScreen = transform().localToWorldMatrix();
  const float fit = fitScale();
  const Rect r = rectTransform().rect();
  const float shownSize = fontSize * fit;

  float caretX = r.min().x + r.width * HorizontalShare(alignment), caretBase = r.max().y - f.Ascent(shownSize);
  float caretAscent = f.Ascent(shownSize), caretDescent = f.Descent(shownSize);
  const Layout& layout = LayoutFor(wrap ? r.width : 0.0f);
  const Font* atlasFont = nullptr;
  const Texture* atlasTexture = nullptr;
  ForEachDrawn([&](const Line& line, float left, float baseline, const Glyph* g, const Font::BakedGlyph* baked, Vec2 lo,
                   Vec2 hi, float) {
    if (!g) {
      // A new line: the caret follows its end.
      caretX = left + line.width * fit;
      caretBase = baseline;
      caretAscent = line.ascent * fit;
      caretDescent = line.descent * fit;
      if (line.count > 0) {
        const Glyph& last = layout.glyphs[line.first + line.count - 1];
        // line.width leaves trailing spaces out, so the caret is taken from the last glyph's
        // advance and moves on when a space is typed.
        caretX = left + (last.x + last.advance) * fit;
      }
      return;
    }
    Font& drawn = g->font ? *g->font : f;
    if (&drawn != atlasFont) {  // the face changes only at a fallback run
      atlasFont = &drawn;
      atlasTexture = drawn.atlas().get();
    }
    Vec2 uvLo, uvHi;
    drawn.GlyphUv(*baked, uvLo, uvHi);
    Color c = g->ch.hasColor ? g->ch.color : color;
    c *= tint;
    c.a *= alpha;
    mesh.Quad(atlasTexture, true, toScreen, lo, hi, uvLo, uvHi, c);
  });
  if (caretVisible) {
    const float w = std::max(2.0f, shownSize * 0.06f);
    mesh.Quad(nullptr, false, toScreen, Vec2(caretX, caretBase + caretDescent), Vec2(caretX + w, caretBase + caretAscent),
              Vec2(0.0f), Vec2(1.0f), DrawColor(alpha));
  }
}

}  // namespace rk
