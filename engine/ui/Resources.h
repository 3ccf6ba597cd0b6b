#pragma once
/// Loads UI pictures from the asset folder by resource path.
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace rk {

class Resources {
 public:
  /// Every PNG under assets/<folder> (subfolders included) as a sprite, sorted by path, so a
  /// seeded random pick is the same on every machine. Loaded once and shared afterwards; an
  /// absent folder gives none. A file that is not a readable PNG throws rk::DataError naming it.
  [[nodiscard]] static std::vector<SpritePtr> LoadSprites(const std::string& folder);
  static void ClearCache();
};

}  // namespace rk
