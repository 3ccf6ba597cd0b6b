#pragma once
/// An RGBA8 picture in memory: loaded from PNG, saved as PNG, read back from the frame buffer.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/MeshData.h"

namespace rk {

class Image {
 public:
  Image() = default;
  Image(int width, int height, std::vector<std::uint8_t> rgba);
  /// A width x height image filled with one colour.
  [[nodiscard]] static Image Filled(int width, int height, const Color& color);
  /// Reads a PNG (or any format stb_image knows). Throws rk::DataError naming the file.
  [[nodiscard]] static Image LoadPng(const std::filesystem::path& file);
  /// Reads the current GL read buffer (rows top first, like a file). Needs a current context.
  [[nodiscard]] static Image FromFramebuffer(int width, int height);

  /// Writes a PNG; false (with a message on standard error) when the file cannot be written.
  bool SavePng(const std::filesystem::path& file) const;
  /// Swaps the rows top to bottom (GL reads bottom row first).
  void FlipRows();

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool empty() const { return pixels_.empty(); }
  [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  [[nodiscard]] std::vector<std::uint8_t>& pixels() { return pixels_; }
  /// Pixel at column x, row y counted from the top, as 0..1 colour.
  [[nodiscard]] Color At(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;  ///< width * height * 4 bytes, rows top first
};

}  // namespace rk
