#include "engine/render/Image.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Data.h"

// stb's functions are made static to this file so no other module's copy of stb can clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
// Sprites and screenshots are far smaller; a header claiming more would make the decoder
// allocate gigabytes before it finds the data missing.
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "engine/core/ForeignCode.h"
RK_FOREIGN_CODE_BEGIN
#if defined(__clang__)
// A PNG whose first image-data chunk is empty makes the decoder copy zero bytes into a buffer it
// has not allocated yet: harmless, but the sanitizer stops on it, so that one check is off here.
#pragma clang attribute push(__attribute__((no_sanitize("nonnull-attribute"))), apply_to = function)
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
RK_FOREIGN_CODE_END

namespace rk {

Image::Image(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  if (width < 0 || height < 0 || pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    throw std::invalid_argument("Image: pixel data does not match width x height x 4");
}

Image Image::Filled(int width, int height, const Color& color) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  const std::uint8_t c[4] = {
      static_cast<std::uint8_t>(std::clamp(color.r, 0.0f, 1.0f) * 255.0f + 0.5f),
      static_cast<std::uint8_t>(std::clamp(color.g, 0.0f, 1.0f) * 255.0f + 0.5f),
      static_cast<std::uint8_t>(std::clamp(color.b, 0.0f, 1.0f) * 255.0f + 0.5f),
      static_cast<std::uint8_t>(std::clamp(color.a, 0.0f, 1.0f) * 255.0f + 0.5f)};
  for (std::size_t i = 0; i < px.size(); i += 4) std::copy(c, c + 4, px.begin() + static_cast<std::ptrdiff_t>(i));
  return Image(width, height, std::move(px));
}

namespace {
/// True when every chunk of the PNG fits in the bytes there are. The decoder grows its buffer to a
/// chunk's stated length before it reads the chunk, so a short file claiming a huge chunk would
/// cost gigabytes.
bool ChunksFit(const std::string& bytes) {
  constexpr std::size_t kSignature = 8;
  std::size_t at = kSignature;
  // A chunk cut short after its length (the decoder would still trust that length) does not fit.
  while (at + 4 <= bytes.size()) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    const std::uint32_t length = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    if (bytes.size() - at < 12 || length > bytes.size() - at - 12) return false;
    at += 12 + length;
  }
  return true;
}
}  // namespace

Image Image::LoadPng(const std::filesystem::path& file) {
  // Only a regular file under the cap is read, and its size is checked before any pixel is
  // decoded, so a small file cannot ask for gigabytes.
  constexpr int kMaxSide = 8192;
  const std::string bytes = ReadDataFile(file, kMaxAssetFileBytes, "a readable PNG image");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  if (!ChunksFit(bytes))
    throw DataError(file.string() + ": (file): expected a readable PNG image (a chunk runs past the end)");
  int w = 0, h = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &w, &h, &channels) && (w > kMaxSide || h > kMaxSide))
    throw DataError(file.string() + ": (file): expected a PNG image of at most " + std::to_string(kMaxSide) + " x " +
                    std::to_string(kMaxSide) + " pixels, found " + std::to_string(w) + " x " + std::to_string(h));
  stbi_uc* px = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!px) {
    const char* why = stbi_failure_reason();
    throw DataError(file.string() + ": (file): expected a readable PNG image (" + (why ? why : "unknown error") + ")");
  }
  std::vector<std::uint8_t> pixels(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  stbi_image_free(px);
  return Image(w, h, std::move(pixels));
}

Image Image::FromFramebuffer(int width, int height) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  Image img(width, height, std::move(px));
  img.FlipRows();
  return img;
}

bool Image::SavePng(const std::filesystem::path& file) const {
  if (empty()) {
    std::fprintf(stderr, "ramkart: %s: nothing to save (empty image)\n", file.string().c_str());
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
    std::fprintf(stderr, "ramkart: %s: could not write the PNG file\n", file.string().c_str());
    return false;
  }
  return true;
}

void Image::FlipRows() {
  const std::size_t row = static_cast<std::size_t>(width_) * 4u;
  for (int y = 0; y < height_ / 2; ++y) {
    auto a = pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row);
    auto b = pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height_ - 1 - y) * row);
    std::swap_ranges(a, a + static_cast<std::ptrdiff_t>(row), b);
  }
}

Color Image::At(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4u;
  return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

}  // namespace rk
