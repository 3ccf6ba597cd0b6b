#pragma once
/// A TrueType face for the canvas: metrics for layout at any size, and glyphs baked on first
/// use as distance fields into one atlas, so a label stays sharp from tiny to huge.
///
/// Text is shaped (HarfBuzz, where the build has it) in runs of one face, script and direction:
/// characters this face lacks come from a chain of fallback faces (Noto for other scripts, Noto
/// CJK, Symbola for emoji), and right-to-left runs are put in display order.
///
/// Metrics need no GPU (layout works headless); the atlas texture reaches the GPU when drawn.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/NonCopyable.h"
#include "engine/render/Texture.h"

namespace rk {

class Font;
using FontPtr = std::shared_ptr<Font>;

class Font : NonCopyable {
 public:
  /// Em size in pixels at which glyphs are baked; other sizes scale the distance field.
  static constexpr float kBakeSize = 48.0f;
  static constexpr int kBakePadding = 8;  ///< pixels of distance around each baked glyph

  /// Loads a TrueType file (shared per path). Throws rk::DataError naming the file.
  [[nodiscard]] static std::shared_ptr<Font> Load(const std::filesystem::path& file);
  /// The UI's faces: DejaVu Sans Bold and Book, from assets/fonts when the game ships them,
  /// else from the system's fonts-dejavu-core.
  [[nodiscard]] static std::shared_ptr<Font> DefaultBold();
  [[nodiscard]] static std::shared_ptr<Font> DefaultRegular();
  [[nodiscard]] static std::shared_ptr<Font> Default() { return DefaultBold(); }

  explicit Font(std::vector<unsigned char> data, std::filesystem::path file);
  ~Font();

  // Metrics at a font size in pixels (the em square's height).
  [[nodiscard]] float Ascent(float size) const { return ascent_ * size; }
  [[nodiscard]] float Descent(float size) const { return descent_ * size; }  ///< negative
  [[nodiscard]] float LineGap(float size) const { return lineGap_ * size; }
  [[nodiscard]] float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size; }
  [[nodiscard]] float Advance(char32_t cp, float size) const;
  [[nodiscard]] float Kerning(char32_t left, char32_t right, float size) const;
  [[nodiscard]] bool HasGlyph(char32_t cp) const;
  /// The width of one line of plain text (UTF-8, no markup) at a size: the pen's advance with
  /// kerning, measured on the shaped text (fallback faces included). The one measure of a
  /// string callers need.
  [[nodiscard]] float Width(std::string_view utf8, float size) const;

  /// One shaped glyph of a line.
  struct ShapedGlyph {
    Font* font = nullptr;        ///< the face that draws it: this one or one of its fallbacks
    std::uint32_t index = 0;     ///< glyph index in that face (0: its missing-glyph box)
    std::uint32_t cluster = 0;   ///< the first of the code points it draws, as an index into the line
    float advance = 0.0f;        ///< em units
    float xOffset = 0.0f, yOffset = 0.0f;  ///< from the pen, em units (y up)
  };
  /// Shapes one line of code points (no line breaks) into glyphs in display order, left to right.
  void Shape(std::u32string_view line, std::vector<ShapedGlyph>& out) const;
  /// The face in this one's fallback chain that draws cp (this one when none does).
  [[nodiscard]] Font& FaceFor(char32_t cp) const;
  /// The glyph index of cp in this face alone, 0 when it has none.
  [[nodiscard]] std::uint32_t GlyphIndex(char32_t cp) const;

  /// Where a glyph's distance field sits in the atlas, at kBakeSize.
  struct BakedGlyph {
    int x = 0, y = 0, width = 0, height = 0;  ///< pixels in the atlas, rows from the top
    float left = 0.0f;  ///< from the pen to the picture's left edge, pixels at kBakeSize
    float top = 0.0f;   ///< from the baseline up to the picture's top edge
    bool empty = true;  ///< nothing to draw (a space)
  };
  /// Bakes the glyph into the atlas on first use.
  const BakedGlyph& Bake(char32_t cp);
  /// Bakes a glyph by its index in this face (from Shape) on first use.
  const BakedGlyph& BakeIndex(std::uint32_t glyph);
  /// Texture coordinates of a baked glyph in the atlas as it is now.
  void GlyphUv(const BakedGlyph& g, Vec2& uvMin, Vec2& uvMax) const;
  /// The atlas texture (white, distance in alpha); newly baked glyphs are pushed to it first.
  [[nodiscard]] const TexturePtr& atlas();
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

  /// Pushes the glyphs baked since the last draw to every loaded font's atlas texture.
  static void FlushAtlases();
  /// Bumped whenever an atlas grows (texture coordinates handed out before are stale).
  [[nodiscard]] static std::uint64_t atlasGeneration();
  /// Faces came or went (see OnDemandFaces): bumps the generation, so every text lays itself out
  /// again.
  static void FacesChanged();

 private:
  struct Face;
  struct Metrics {
    int index = 0;
    float advance = 0.0f;  ///< em units
  };
  [[nodiscard]] const Metrics& MetricsOf(char32_t cp) const;
  void Grow();
  struct Run;
  void ShapeRun(std::u32string_view line, const Run& run, std::vector<ShapedGlyph>& out) const;

  std::filesystem::path file_;
  std::unique_ptr<Face> face_;
  float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;  ///< em units
  mutable std::unordered_map<char32_t, Metrics> metrics_;
  std::unordered_map<std::uint32_t, BakedGlyph> baked_;  ///< by glyph index
  mutable std::unordered_map<char32_t, Font*> faceFor_;
  mutable std::vector<FontPtr> fallbacks_;
  mutable std::size_t fallbacksTried_ = 0;  ///< chain entries looked for so far (loaded on demand)
  std::vector<std::uint8_t> atlasAlpha_;  ///< the distance fields, kAtlasWidth x atlasHeight_, rows top first
  int atlasHeight_ = 0;                   ///< 0 until the first glyph (or the first draw)
  TexturePtr atlas_;                      ///< holds the atlas as drawn; the font keeps only the alpha above
  bool atlasDirty_ = false;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace rk
