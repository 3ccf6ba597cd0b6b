#pragma once
/// A picture for the UI: a texture and the part of it to show.
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace rk {

struct Sprite {
  std::string name;       ///< file name without extension ("US")
  TexturePtr texture;
  Vec2 uvMin{0.0f};       ///< bottom-left corner in the texture, 0..1
  Vec2 uvMax{1.0f};
  Vec2 size{0.0f};        ///< pixels

  /// The whole texture as a sprite.
  [[nodiscard]] static std::shared_ptr<const Sprite> FromTexture(std::string name, TexturePtr texture) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->size = texture ? Vec2(static_cast<float>(texture->width()), static_cast<float>(texture->height())) : Vec2(0.0f);
    s->texture = std::move(texture);
    return s;
  }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace rk
