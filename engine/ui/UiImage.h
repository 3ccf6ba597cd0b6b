#pragma once
/// A coloured rectangle on the canvas, optionally showing a sprite, optionally filled only in part.
///
/// (Named apart from rk::Image, the in-memory picture of engine/render.)
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace rk {

class UiImage : public Graphic {
  RK_COMPONENT(UiImage)

 public:
  enum class FillMethod { Horizontal, Vertical };
  enum class FillOrigin { Start, End };  ///< Start: left or bottom

  SpritePtr sprite;  ///< none: a plain colour
  /// Fraction 0..1 of the rectangle drawn, along fillMethod from fillOrigin (a progress bar).
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Start;
  /// Fits the sprite inside the rectangle without stretching it.
  bool preserveAspect = false;

  /// Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  void Populate(UiMesh& mesh, float alpha) override;
  [[nodiscard]] Vec2 preferredSize() const override;
};

}  // namespace rk
