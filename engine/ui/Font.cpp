#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/core/ForeignCode.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
RK_FOREIGN_CODE_BEGIN
#include <stb/stb_truetype.h>
RK_FOREIGN_CODE_END

#include "engine/core/Data.h"
#include "engine/ui/OnDemandFaces.h"

#if RAMKART_HARFBUZZ
#include <hb.h>
#endif
#if RAMKART_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#endif

namespace rk {
namespace {

// The width never changes, which lets Grow keep old glyphs with one copy. The height doubles: 512,
// 1024, 2048, 4096.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr unsigned char kOnEdge = 128;
constexpr char32_t kFallback = U'?';

// One count is shared by all fonts, so it tells that some atlas grew, not which.
std::uint64_t& Generation() {
  static std::uint64_t g = 1;
  return g;
}

// Weak pointers let a font die with its last user; a dead entry is replaced when its path is
// loaded again. Keys are compared as spelled, so two spellings of one path load two fonts.
std::map<std::filesystem::path, std::weak_ptr<Font>>& Cache() {
  static std::map<std::filesystem::path, std::weak_ptr<Font>> cache;
  return cache;
}

FontPtr LoadFirst(const char* fileName) {
  const std::filesystem::path candidates[] = {
      AssetDir() / "fonts" / fileName,
      std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName,
  };
  for (const auto& c : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) return Font::Load(c);
  }
  throw DataError(candidates[1].string() + ": expected the UI font (install fonts-dejavu-core, or put " +
                  fileName + " in " + (AssetDir() / "fonts").string() + ")");
}

/// The fallback chain, tried in order for a character the UI's face lacks: a file is read only
/// when a character reaches it. Each is looked for in assets/fonts first (where the web build
/// puts what it ships), then in the system's Noto and Symbola packages.
struct FallbackFace {
  const char* dir;   ///< under /usr/share/fonts
  const char* name;  ///< file name without the weight
  const char* ext;
  bool hasBold;
};
constexpr FallbackFace kFallbackChain[] = {
    {"truetype/noto", "NotoSansArabic", ".ttf", true},     {"truetype/noto", "NotoSansHebrew", ".ttf", true},
    {"truetype/noto", "NotoSansDevanagari", ".ttf", true}, {"truetype/noto", "NotoSansBengali", ".ttf", true},
    {"truetype/noto", "NotoSansGurmukhi", ".ttf", true},   {"truetype/noto", "NotoSansGujarati", ".ttf", true},
    {"truetype/noto", "NotoSansTamil", ".ttf", true},      {"truetype/noto", "NotoSansTelugu", ".ttf", true},
    {"truetype/noto", "NotoSansKannada", ".ttf", true},    {"truetype/noto", "NotoSansMalayalam", ".ttf", true},
    {"truetype/noto", "NotoSansSinhala", ".ttf", true},    {"truetype/noto", "NotoSansThai", ".ttf", true},
    {"truetype/noto", "NotoSansLao", ".ttf", true},        {"truetype/noto", "NotoSansKhmer", ".ttf", true},
    {"truetype/noto", "NotoSansMyanmar", ".ttf", true},    {"truetype/noto", "NotoSansGeorgian", ".ttf", true},
    {"truetype/noto", "NotoSansArmenian", ".ttf", true},   {"truetype/noto", "NotoSansEthiopic", ".ttf", true},
    {"truetype/ancient-scripts", "Symbola_hint", ".ttf", false},    {"opentype/noto", "NotoSansCJK", ".ttc", true},
};

FontPtr LoadFallback(const FallbackFace& f, bool bold) {
  std::string file = f.name;
  if (f.hasBold) file += bold ? "-Bold" : "-Regular";
  file += f.ext;
  const std::filesystem::path candidates[] = {AssetDir() / "fonts" / file,
                                              std::filesystem::path("/usr/share/fonts") / f.dir / file};
  for (const auto& c : candidates) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(c, ec)) continue;
    try {
      return Font::Load(c);
    } catch (const DataError&) {
      // A broken fallback is passed over: the chain goes on to the next face.
    }
  }
  return nullptr;
}

/// Characters that carry no script of their own and stay in the face of the run they are in.
bool IsCommon(char32_t cp) {
  if (cp < 0x80) return !((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z'));
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x00A0 || cp == 0x3000;
}

/// Joiners and selectors: drawn by the face of the character they follow, whatever it has.
bool IsJoiner(char32_t cp) {
  return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

/// A character's pull on the direction: letters of either direction, digits (which always read
/// left to right, but take the side of a right-to-left word they follow), and the rest.
enum class Strength { Left, Right, Number, Neutral };

Strength StrengthOf(char32_t cp) {
  if ((cp >= U'0' && cp <= U'9') || (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9))
    return Strength::Number;
  if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
      (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF))
    return Strength::Right;
  if (IsCommon(cp)) return Strength::Neutral;
  if ((cp >= 0x2100 && cp <= 0x2BFF) || (cp >= 0x1F000 && cp <= 0x1FAFF)) return Strength::Neutral;  // symbols
  return Strength::Left;
}

#if RAMKART_FREETYPE
/// The one FreeType library, its distance fields as wide as the bake's padding.
FT_Library FreeType() {
  static const FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return static_cast<FT_Library>(nullptr);
    FT_Int spread = Font::kBakePadding;
    FT_Property_Set(lib, "sdf", "spread", &spread);
    return lib;
  }();
  return library;
}
#endif

/// A glyph's distance field: rows from the top, 128 on the outline, higher inside.
struct Field {
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;
  int left = 0, top = 0;  ///< from the pen to the left edge; from the baseline up to the top edge
};

}  // namespace

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float emScale = 0.0f;  ///< font units to em units
#if RAMKART_HARFBUZZ
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = nullptr;
  float hbScale = 0.0f;  ///< HarfBuzz positions to em units
#endif
#if RAMKART_FREETYPE
  FT_Face ft = nullptr;
#endif
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
#if RAMKART_HARFBUZZ
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
#endif
#if RAMKART_FREETYPE
    if (ft) FT_Done_Face(ft);
#endif
  }
  /// Rasterises a glyph's distance field at kBakeSize: FreeType where the build has it (stb's
  /// rasteriser misreads some CFF outlines, such as the CJK faces'), else stb_truetype.
  [[nodiscard]] bool Render(std::uint32_t glyph, Field& out) const {
#if RAMKART_FREETYPE
    if (ft) {
      if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
      if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || ft->glyph->outline.n_contours == 0) return false;
      if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_SDF) != 0) return false;
      const FT_Bitmap& b = ft->glyph->bitmap;
      if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return false;
      out.width = static_cast<int>(b.width);
      out.height = static_cast<int>(b.rows);
      out.left = ft->glyph->bitmap_left;
      out.top = ft->glyph->bitmap_top;
      out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
      for (int row = 0; row < out.height; ++row)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width),
                    b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch, static_cast<std::size_t>(out.width));
      return true;
    }
#endif
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, emScale * kBakeSize, static_cast<int>(glyph), kBakePadding, kOnEdge,
                                           static_cast<float>(kOnEdge) / kBakePadding, &w, &h, &xoff, &yoff);
    const bool ok = sdf && w > 0 && h > 0;
    if (ok) {
      out.pixels.assign(sdf, sdf + static_cast<std::ptrdiff_t>(w) * h);
      out.width = w;
      out.height = h;
      out.left = xoff;
      out.top = -yoff;
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return ok;
  }
};

/// A stretch of a line drawn by one face in one direction (and, for the shaper, one script).
struct Font::Run {
  std::size_t begin = 0, end = 0;
  Font* font = nullptr;
  int level = 0;  ///< even: left to right; odd: right to left
  std::uint32_t script = 0;
};

FontPtr Font::Load(const std::filesystem::path& file) {
  auto& cache = Cache();
  if (auto it = cache.find(file); it != cache.end())
    if (auto f = it->second.lock()) return f;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": expected a readable TrueType font file");
  // Read at its size: the face keeps these bytes for the whole run (grown a byte at a time they
  // would hold half as much again).
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::vector<unsigned char> data;
  if (!ec) {
    data.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
      throw DataError(file.string() + ": expected a readable TrueType font file");
  } else {
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto font = std::make_shared<Font>(std::move(data), file);
  cache[file] = font;
  return font;
}

FontPtr Font::DefaultBold() {
  // The static pointer keeps this face loaded for the rest of the run. If loading throws, the next
  // call tries again.
  static FontPtr f = LoadFirst("DejaVuSans-Bold.ttf");
  return f;
}

FontPtr Font::DefaultRegular() {
  static FontPtr f = LoadFirst("DejaVuSans.ttf");
  return f;
}

Font::Font(std::vector<unsigned char> data, std::filesystem::path file)
    : file_(std::move(file)), face_(std::make_unique<Face>()) {
  face_->data = std::move(data);
  const int offset = face_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face_->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face_->info, face_->data.data(), offset))
    throw DataError(file_.string() + ": expected a TrueType font");
  face_->emScale = stbtt_ScaleForMappingEmToPixels(&face_->info, 1.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * face_->emScale;
  descent_ = static_cast<float>(descent) * face_->emScale;
  lineGap_ = static_cast<float>(gap) * face_->emScale;
#if RAMKART_HARFBUZZ
  face_->blob = hb_blob_create(reinterpret_cast<const char*>(face_->data.data()),
                               static_cast<unsigned>(face_->data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face_->face = hb_face_create(face_->blob, 0);
  face_->font = hb_font_create(face_->face);
  const int upem = static_cast<int>(hb_face_get_upem(face_->face));
  hb_font_set_scale(face_->font, upem, upem);
  face_->hbScale = 1.0f / static_cast<float>(std::max(1, upem));
  face_->buffer = hb_buffer_create();
#endif
#if RAMKART_FREETYPE
  if (FT_Library lib = FreeType(); lib && FT_New_Memory_Face(lib, face_->data.data(), static_cast<FT_Long>(face_->data.size()),
                                                             0, &face_->ft) == 0) {
    if (FT_Set_Char_Size(face_->ft, 0, static_cast<FT_F26Dot6>(kBakeSize * 64.0f), 72, 72) != 0) {
      FT_Done_Face(face_->ft);
      face_->ft = nullptr;
    }
  } else {
    face_->ft = nullptr;
  }
#endif
}

Font::~Font() = default;

std::uint64_t Font::atlasGeneration() { return Generation(); }

void Font::FacesChanged() { ++Generation(); }

const Font::Metrics& Font::MetricsOf(char32_t cp) const {
  if (auto it = metrics_.find(cp); it != metrics_.end()) return it->second;
  Metrics m;
  m.index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp));
  // A missing character borrows the question mark's glyph but is cached under its own code point,
  // so layout and baking agree on the substitute.
  if (m.index == 0 && cp != kFallback) m.index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(kFallback));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face_->info, m.index, &advance, &lsb);
  m.advance = static_cast<float>(advance) * face_->emScale;
  return metrics_.emplace(cp, m).first->second;
}

// Asks the face directly, since MetricsOf would hide a missing glyph behind the fallback.
bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp)) != 0; }

float Font::Advance(char32_t cp, float size) const { return MetricsOf(cp).advance * size; }

float Font::Width(std::string_view utf8, float size) const {
  std::u32string line;
  line.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) line.push_back(utf8::Next(utf8, pos));
  thread_local std::vector<ShapedGlyph> glyphs;
  Shape(line, glyphs);
  float width = 0.0f;
  for (const ShapedGlyph& g : glyphs) width += g.advance;
  return width * size;
}

std::uint32_t Font::GlyphIndex(char32_t cp) const {
  return static_cast<std::uint32_t>(stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp)));
}


Font& Font::FaceFor(char32_t cp) const {
  Font& self = const_cast<Font&>(*this);  // fonts are only ever made mutable (Load); this caches
  if (auto it = faceFor_.find(cp); it != faceFor_.end()) return *it->second;
  Font* found = nullptr;
  if (GlyphIndex(cp) != 0 || cp < 0x20) found = &self;
  for (std::size_t i = 0; !found && i < fallbacks_.size(); ++i)
    if (fallbacks_[i]->GlyphIndex(cp) != 0) found = fallbacks_[i].get();
  const bool bold = file_.filename().string().find("Bold") != std::string::npos;
  OnDemandFaces::InstallShipped();
  if (!found && OnDemandFaces::installed()) {
    // The faces to fetch: until the one a character waits for arrives, it is drawn as the
    // stand-in and not remembered, so the next layout looks again.
    bool waiting = false;
    found = OnDemandFaces::FaceFor(cp, bold, waiting);
    if (!found && waiting) return self;
  }
  // Faces not read yet are read one by one until one has the character.
  while (!found && !OnDemandFaces::installed() && fallbacksTried_ < std::size(kFallbackChain)) {
    if (FontPtr f = LoadFallback(kFallbackChain[fallbacksTried_++], bold); f && f.get() != this) {
      fallbacks_.push_back(f);
      if (f->GlyphIndex(cp) != 0) found = f.get();
    }
  }
  if (!found) found = &self;
  faceFor_.emplace(cp, found);
  return *found;
}

void Font::Shape(std::u32string_view line, std::vector<ShapedGlyph>& out) const {
  out.clear();
  if (line.empty()) return;
  // Each character's face and direction; neutrals (spaces, digits, punctuation) take the
  // direction of the strong characters around them when both sides agree, else the line's.
  const std::size_t n = line.size();
  thread_local std::vector<Font*> faces;
  thread_local std::vector<Strength> strength;
  faces.assign(n, nullptr);
  strength.assign(n, Strength::Neutral);
  Strength base = Strength::Neutral;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t cp = line[i];
    strength[i] = StrengthOf(cp);
    if (base == Strength::Neutral && (strength[i] == Strength::Left || strength[i] == Strength::Right))
      base = strength[i];
    Font* previous = i > 0 ? faces[i - 1] : nullptr;
    if (previous && (IsJoiner(cp) || (IsCommon(cp) && previous->GlyphIndex(cp) != 0))) faces[i] = previous;
    else faces[i] = &FaceFor(cp);
  }
  if (base == Strength::Neutral) base = Strength::Left;
  // Digits after a left-to-right letter (or at the start of such a line) are part of its text.
  Strength lastStrong = base;
  for (std::size_t i = 0; i < n; ++i) {
    if (strength[i] == Strength::Left || strength[i] == Strength::Right) lastStrong = strength[i];
    else if (strength[i] == Strength::Number && lastStrong == Strength::Left) strength[i] = Strength::Left;
  }
  // Neutrals between two sides of one direction take it (digits count as right to left here).
  auto side = [](Strength s) { return s == Strength::Number ? Strength::Right : s; };
  for (std::size_t i = 0; i < n;) {
    if (strength[i] != Strength::Neutral) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && strength[j] == Strength::Neutral) ++j;
    const Strength before = i > 0 ? side(strength[i - 1]) : base;
    const Strength after = j < n ? side(strength[j]) : base;
    for (std::size_t k = i; k < j; ++k) strength[k] = before == after ? before : base;
    i = j;
  }
  // Runs of one face, direction and script.
  thread_local std::vector<Run> runs;
  runs.clear();
  const int baseLevel = base == Strength::Right ? 1 : 0;
  std::uint32_t runScript = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int level = strength[i] == Strength::Right    ? 1
                      : strength[i] == Strength::Number ? 2
                                                        : (baseLevel == 1 ? 2 : 0);
    std::uint32_t script = 0;
#if RAMKART_HARFBUZZ
    const hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), line[i]);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) script = s;
#endif
    const bool sameScript = script == 0 || runScript == 0 || script == runScript;
    if (runs.empty() || runs.back().font != faces[i] || runs.back().level != level || !sameScript) {
      runs.push_back(Run{i, i + 1, faces[i], level, script});
      runScript = script;
    } else {
      runs.back().end = i + 1;
      if (runScript == 0) runScript = runs.back().script = script;
    }
  }
  // Display order: from the highest level down, reverse every stretch of runs at that level or above.
  int highest = 0;
  for (const Run& r : runs) highest = std::max(highest, r.level);
  for (int level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  for (const Run& r : runs) r.font->ShapeRun(line, r, out);
}

void Font::ShapeRun(std::u32string_view line, const Run& run, std::vector<ShapedGlyph>& out) const {
  Font* self = const_cast<Font*>(this);
  const bool rtl = (run.level & 1) != 0;
#if RAMKART_HARFBUZZ
  hb_buffer_t* buffer = face_->buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(line.data()), static_cast<int>(line.size()),
                      static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (run.script != 0) hb_buffer_set_script(buffer, static_cast<hb_script_t>(run.script));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face_->font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  const float k = face_->hbScale;
  for (unsigned i = 0; i < count; ++i) {
    if (info[i].codepoint == 0) {
      // No face in the chain has it: a question mark, as before there was a shaper.
      const Metrics& m = MetricsOf(line[info[i].cluster]);
      out.push_back(ShapedGlyph{self, static_cast<std::uint32_t>(m.index), info[i].cluster, m.advance, 0.0f, 0.0f});
      continue;
    }
    out.push_back(ShapedGlyph{self, info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) * k,
                              static_cast<float>(pos[i].x_offset) * k, static_cast<float>(pos[i].y_offset) * k});
  }
#else
  // Without a shaper: one glyph per character with the face's kerning, right-to-left runs
  // reversed (letters keep their isolated forms).
  const std::size_t first = out.size();
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const char32_t cp = line[i];
    if (out.size() > first && !rtl) out.back().advance += Kerning(line[i - 1], cp, 1.0f);
    out.push_back(ShapedGlyph{self, static_cast<std::uint32_t>(MetricsOf(cp).index), static_cast<std::uint32_t>(i),
                              Advance(cp, 1.0f), 0.0f, 0.0f});
  }
  if (rtl) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
#endif
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
  const int k = stbtt_GetGlyphKernAdvance(&face_->info, MetricsOf(left).index, MetricsOf(right).index);
  return static_cast<float>(k) * face_->emScale * size;
}

void Font::Grow() {
  const int height = atlasHeight_ == 0 ? kAtlasStartHeight : atlasHeight_ * 2;
  // Rows run top first at a fixed width, so the glyphs baked so far keep their place at the top.
  atlasAlpha_.resize(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height), 0);
  atlasAlpha_.shrink_to_fit();
  atlasHeight_ = height;
  atlasDirty_ = true;
  ++Generation();
}

const Font::BakedGlyph& Font::Bake(char32_t cp) { return BakeIndex(static_cast<std::uint32_t>(MetricsOf(cp).index)); }

const Font::BakedGlyph& Font::BakeIndex(std::uint32_t glyph) {
  if (auto it = baked_.find(glyph); it != baked_.end()) return it->second;
  BakedGlyph g;
  Field field;
  if (face_->Render(glyph, field) && field.width < kAtlasWidth) {
    const int w = field.width, h = field.height;
    if (atlasHeight_ == 0) Grow();
    if (shelfX_ + w + 1 > kAtlasWidth) {
      shelfX_ = 0;
      shelfY_ += shelfHeight_ + 1;
      shelfHeight_ = 0;
    }
    while (shelfY_ + h + 1 > atlasHeight_ && atlasHeight_ < kAtlasMaxHeight) Grow();
    if (shelfY_ + h + 1 <= atlasHeight_) {
      for (int row = 0; row < h; ++row)
        std::memcpy(&atlasAlpha_[static_cast<std::size_t>(shelfY_ + row) * kAtlasWidth + static_cast<std::size_t>(shelfX_)],
                    &field.pixels[static_cast<std::size_t>(row * w)], static_cast<std::size_t>(w));
      g = BakedGlyph{shelfX_, shelfY_, w, h, static_cast<float>(field.left), static_cast<float>(field.top), false};
      shelfX_ += w + 1;
      shelfHeight_ = std::max(shelfHeight_, h);
      atlasDirty_ = true;
    }
  }
  return baked_.emplace(glyph, g).first->second;
}

void Font::GlyphUv(const BakedGlyph& g, Vec2& uvMin, Vec2& uvMax) const {
  const float w = static_cast<float>(atlasHeight_ == 0 ? 1 : kAtlasWidth);
  const float h = static_cast<float>(std::max(1, atlasHeight_));
  // Atlas rows run top first; texture v runs bottom up.
  uvMin = Vec2(static_cast<float>(g.x) / w, 1.0f - static_cast<float>(g.y + g.height) / h);
  uvMax = Vec2(static_cast<float>(g.x + g.width) / w, 1.0f - static_cast<float>(g.y) / h);
}

void Font::FlushAtlases() {
  // Fonts without a texture are skipped; atlas() builds theirs from the whole image when first
  // asked.
  for (auto& [path, weak] : Cache())
    if (auto f = weak.lock(); f && f->atlas_ && f->atlasDirty_) (void)f->atlas();
}

const TexturePtr& Font::atlas() {
  if (!atlas_ || atlasDirty_) {
    if (atlasHeight_ == 0) Grow();
    // The texture takes the picture it is given: white, the distance fields in alpha, made from
    // the font's one copy of them each time glyphs were added.
    std::vector<std::uint8_t> rgba(atlasAlpha_.size() * 4u, 255);
    for (std::size_t i = 0; i < atlasAlpha_.size(); ++i) rgba[i * 4u + 3u] = atlasAlpha_[i];
    Image image(kAtlasWidth, atlasHeight_, std::move(rgba));
    if (!atlas_) {
      atlas_ = Texture::FromImage(std::move(image));
      atlas_->filter = Texture::Filter::Linear;
      atlas_->wrap = Texture::Wrap::Clamp;
    } else {
      atlas_->SetImage(std::move(image));
    }
    atlasDirty_ = false;
  }
  return atlas_;
}

}  // namespace rk
