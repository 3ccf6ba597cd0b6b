#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_truetype.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/core/Data.h"

namespace rk {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr unsigned char kOnEdge = 128;
constexpr char32_t kFallback = U'?';

std::uint64_t& Generation() {
  static std::uint64_t g = 1;
  return g;
}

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

}  // namespace

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float emScale = 0.0f;  ///< font units to em units
};

FontPtr Font::Load(const std::filesystem::path& file) {
  auto& cache = Cache();
  if (auto it = cache.find(file); it != cache.end())
    if (auto f = it->second.lock()) return f;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": expected a readable TrueType font file");
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = std::make_shared<Font>(std::move(data), file);
  cache[file] = font;
  return font;
}

FontPtr Font::DefaultBold() {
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
}

Font::~Font() = default;

std::uint64_t Font::atlasGeneration() { return Generation(); }

const Font::Metrics& Font::MetricsOf(char32_t cp) const {
  if (auto it = metrics_.find(cp); it != metrics_.end()) return it->second;
  Metrics m;
  m.index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp));
  if (m.index == 0 && cp != kFallback) m.index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(kFallback));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face_->info, m.index, &advance, &lsb);
  m.advance = static_cast<float>(advance) * face_->emScale;
  return metrics_.emplace(cp, m).first->second;
}

bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp)) != 0; }

float Font::Advance(char32_t cp, float size) const { return MetricsOf(cp).advance * size; }

float Font::Width(std::string_view utf8, float size) const {
  float width = 0.0f;
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = utf8::Next(utf8, pos);
    if (previous != 0) width += Kerning(previous, cp, size);
    width += Advance(cp, size);
    previous = cp;
  }
  return width;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
  const int k = stbtt_GetGlyphKernAdvance(&face_->info, MetricsOf(left).index, MetricsOf(right).index);
  return static_cast<float>(k) * face_->emScale * size;
}

void Font::Grow() {
  const int height = atlasImage_.empty() ? kAtlasStartHeight : atlasImage_.height() * 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height) * 4u, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
  if (!atlasImage_.empty()) std::memcpy(pixels.data(), atlasImage_.pixels().data(), atlasImage_.pixels().size());
  atlasImage_ = Image(kAtlasWidth, height, std::move(pixels));
  atlasDirty_ = true;
  ++Generation();
}

const Font::BakedGlyph& Font::Bake(char32_t cp) {
  if (auto it = baked_.find(cp); it != baked_.end()) return it->second;
  BakedGlyph g;
  const float scale = face_->emScale * kBakeSize;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&face_->info, scale, MetricsOf(cp).index, kBakePadding, kOnEdge,
                                         static_cast<float>(kOnEdge) / kBakePadding, &w, &h, &xoff, &yoff);
  if (sdf && w > 0 && h > 0 && w < kAtlasWidth) {
    if (atlasImage_.empty()) Grow();
    if (shelfX_ + w + 1 > kAtlasWidth) {
      shelfX_ = 0;
      shelfY_ += shelfHeight_ + 1;
      shelfHeight_ = 0;
    }
    while (shelfY_ + h + 1 > atlasImage_.height() && atlasImage_.height() < kAtlasMaxHeight) Grow();
    if (shelfY_ + h + 1 <= atlasImage_.height()) {
      auto& px = atlasImage_.pixels();
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
          px[(static_cast<std::size_t>(shelfY_ + row) * kAtlasWidth + static_cast<std::size_t>(shelfX_ + col)) * 4u + 3u] =
              sdf[row * w + col];
      g = BakedGlyph{shelfX_, shelfY_, w, h, static_cast<float>(xoff), static_cast<float>(-yoff), false};
      shelfX_ += w + 1;
      shelfHeight_ = std::max(shelfHeight_, h);
      atlasDirty_ = true;
    }
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return baked_.emplace(cp, g).first->second;
}

void Font::GlyphUv(const BakedGlyph& g, Vec2& uvMin, Vec2& uvMax) const {
  const float w = static_cast<float>(std::max(1, atlasImage_.width()));
  const float h = static_cast<float>(std::max(1, atlasImage_.height()));
  // Atlas rows run top first; texture v runs bottom up.
  uvMin = Vec2(static_cast<float>(g.x) / w, 1.0f - static_cast<float>(g.y + g.height) / h);
  uvMax = Vec2(static_cast<float>(g.x + g.width) / w, 1.0f - static_cast<float>(g.y) / h);
}

void Font::FlushAtlases() {
  for (auto& [path, weak] : Cache())
    if (auto f = weak.lock(); f && f->atlas_ && f->atlasDirty_) (void)f->atlas();
}

const TexturePtr& Font::atlas() {
  if (!atlas_) {
    if (atlasImage_.empty()) Grow();
    atlas_ = Texture::FromImage(atlasImage_);
    atlas_->filter = Texture::Filter::Linear;
    atlas_->wrap = Texture::Wrap::Clamp;
    atlasDirty_ = false;
  } else if (atlasDirty_) {
    atlas_->SetImage(atlasImage_);
    atlasDirty_ = false;
  }
  return atlas_;
}

}  // namespace rk
