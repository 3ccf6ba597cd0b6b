/*
 * Keeps a picture in memory and makes its GL texture only when GpuHandle is first asked for, so
 * textures can be created and edited with no context. SetImage just raises a version number; the
 * next GpuHandle compares version, filter and wrap with what was last uploaded and sends the
 * picture again if one differs. The pixels stay in memory, which lets a texture be rebuilt after
 * its context is gone.
 */
#include "engine/render/Texture.h"

#include "engine/render/GlApi.h"

#include "engine/render/GpuContext.h"

namespace rk {

Texture::Texture(Image image) : image_(std::move(image)) {}

Texture::~Texture() { ReleaseGpu(); }

TexturePtr Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  return FromImage(Image(width, height, std::move(rgba)));
}

TexturePtr Texture::LoadPng(const std::filesystem::path& file) { return FromImage(Image::LoadPng(file)); }

const TexturePtr& Texture::White() {
  // One shared pixel, made on first use; multiplying by it leaves a colour unchanged.
  static const TexturePtr white = [] {
    TexturePtr t = FromImage(Image::Filled(1, 1, Color(1.0f)));
    t->filter = Filter::Nearest;
    return t;
  }();
  return white;
}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  ++version_;
}

void Texture::ReleaseGpu() const {
  if (handle_ && GpuContext::Owns(handleGeneration_)) glDeleteTextures(1, &handle_);
  handle_ = 0;
  handleGeneration_ = 0;
}

unsigned Texture::GpuHandle() const {
  if (handle_ && !GpuContext::Owns(handleGeneration_)) {
    handle_ = 0;  // made in a context that is gone
    handleGeneration_ = 0;
  }
  const bool fresh = handle_ == 0;
  if (fresh) {
    glGenTextures(1, &handle_);
    handleGeneration_ = GpuContext::generation();
  }
  // A change of filter or wrap alone also sends all the pixels again. Binding happens only in this
  // branch, so callers must bind the returned handle themselves.
  if (fresh || uploadedVersion_ != version_ || uploadedFilter_ != filter || uploadedWrap_ != wrap) {
    glBindTexture(GL_TEXTURE_2D, handle_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // uv (0, 0) is the picture's bottom-left corner and GL takes the first row given as t = 0,
    // so the rows go up bottom first.
    std::vector<std::uint8_t> flipped(image_.pixels());
    const std::size_t row = static_cast<std::size_t>(image_.width()) * 4u;
    // Half the height is enough because each step swaps a pair: with 3 rows only 0 and 2 trade
    // places and the middle one stays.
    for (int y = 0; y < image_.height() / 2; ++y)
      std::swap_ranges(flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                       flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                       flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image_.height() - 1 - y) * row));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image_.width(), image_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    const GLint wrapMode = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    switch (filter) {
      case Filter::Nearest:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
      case Filter::Linear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
      case Filter::Mipmapped:
        // The smaller levels are computed from the level just uploaded, so this has to follow
        // glTexImage2D and run again for each new picture.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    }
    uploadedVersion_ = version_;
    uploadedFilter_ = filter;
    uploadedWrap_ = wrap;
  }
  return handle_;
}

}  // namespace rk
