#pragma once
// The names every screen controller gives the interface parts it holds.
#include <vector>

#include "engine/core/Object.h"

namespace rk {
class RectTransform;
class Text;
class UiImage;
}  // namespace rk

namespace game {

/// A base of each screen controller: its parts read as Rect, Label, Labels and Image.
struct ScreenRefs {
  using Rect = rk::Ref<rk::RectTransform>;
  using Label = rk::Ref<rk::Text>;
  using Labels = std::vector<rk::Ref<rk::Text>>;
  using Image = rk::Ref<rk::UiImage>;
};

}  // namespace game
