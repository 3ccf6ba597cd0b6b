#pragma once
/// A 2D RGBA texture: the picture in memory plus its GPU copy, made the first time it is drawn.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/render/Image.h"

namespace rk {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture {
 public:
  enum class Filter { Nearest, Linear, Mipmapped };
  enum class Wrap { Repeat, Clamp };

  explicit Texture(Image image);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] static TexturePtr FromImage(Image image) { return std::make_shared<Texture>(std::move(image)); }
  [[nodiscard]] static TexturePtr FromPixels(int width, int height, std::vector<std::uint8_t> rgba);
  /// Loads a PNG; throws rk::DataError naming the file when it cannot be read.
  [[nodiscard]] static TexturePtr LoadPng(const std::filesystem::path& file);
  /// A shared 1x1 white texture (what an untextured draw samples).
  [[nodiscard]] static const TexturePtr& White();

  [[nodiscard]] const Image& image() const { return image_; }
  [[nodiscard]] int width() const { return image_.width(); }
  [[nodiscard]] int height() const { return image_.height(); }
  /// Replaces the picture; the GPU copy refreshes at the next draw.
  void SetImage(Image image);

  Filter filter = Filter::Mipmapped;
  Wrap wrap = Wrap::Repeat;

  /// GL texture name, uploading (or refreshing) the GPU copy first. Needs a current context.
  /// Other GL code (the canvas UI) may bind it; the texture keeps ownership.
  [[nodiscard]] unsigned GpuHandle() const;
  /// The how-manieth texture of the run this is: an order for sorting draws that is the run's own
  /// (a seeded run makes its textures in the same order every time), never the heap's.
  [[nodiscard]] std::uint64_t serial() const { return serial_; }

 private:
  void ReleaseGpu() const;
  [[nodiscard]] static std::uint64_t NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
  }

  const std::uint64_t serial_ = NextSerial();
  Image image_;
  std::uint64_t version_ = 1;                ///< bumped by SetImage
  mutable unsigned handle_ = 0;
  mutable std::uint64_t handleGeneration_ = 0;  ///< GpuContext generation the handle belongs to
  mutable std::uint64_t uploadedVersion_ = 0;
  mutable Filter uploadedFilter_ = Filter::Mipmapped;
  mutable Wrap uploadedWrap_ = Wrap::Repeat;
};

}  // namespace rk
