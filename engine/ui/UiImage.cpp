/*
 * Draws one quad for the rectangle, narrowed first by the sprite's aspect ratio and then by the
 * fill fraction. Both steps work on the same corner pairs, so the fraction is of the fitted
 * picture.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

namespace rk {

void UiImage::SetNativeSize() {
  if (!sprite) return;
  RectTransform& rt = rectTransform();
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->size.x);
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->size.y);
}

Vec2 UiImage::preferredSize() const { return sprite ? sprite->size : Vec2(-1.0f); }

void UiImage::Populate(UiMesh& mesh, float alpha) {
  const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const Rect r = rectTransform().rect();
  Vec2 lo = r.min(), hi = r.max();
  Vec2 uvLo = sprite ? sprite->uvMin : Vec2(0.0f);
  Vec2 uvHi = sprite ? sprite->uvMax : Vec2(1.0f);

  if (preserveAspect && sprite && sprite->size.x > 0.0f && sprite->size.y > 0.0f && r.width > 0.0f &&
      r.height > 0.0f) {
    // The longer side is cut: a 200 x 100 sprite in a 300 x 100 rectangle has aspect 2 against 3,
    // so the width becomes 200, centred.
    const float aspect = sprite->size.x / sprite->size.y;
    Vec2 size = r.size();
    if (size.x / size.y > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    const Vec2 c = r.center();
    lo = c - size * 0.5f;
    hi = c + size * 0.5f;
  }

  // Corners and texture coordinates are cut by the same fraction, so the picture is revealed
  // instead of squeezed. At 0.25 from Start, a 200 wide quad keeps its left 50 units and the left
  // quarter of the texture range.
  if (fill < 1.0f) {
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    const float len = (hi[axis] - lo[axis]) * fill;
    const float uvLen = (uvHi[axis] - uvLo[axis]) * fill;
    if (fillOrigin == FillOrigin::Start) {
      hi[axis] = lo[axis] + len;
      uvHi[axis] = uvLo[axis] + uvLen;
    } else {
      lo[axis] = hi[axis] - len;
      uvLo[axis] = uvHi[axis] - uvLen;
    }
  }

  const Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  mesh.Quad(tex, false, transform().localToWorldMatrix(), lo, hi, uvLo, uvHi, DrawColor(alpha));
}

}  // namespace rk
