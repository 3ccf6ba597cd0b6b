/*
 * Gives a graphic its rectangle, adding one if the object has none, and hit-tests points against
 * it.
 */
#include "engine/ui/Graphic.h"

namespace rk {

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }

RectTransform& Graphic::rectTransform() const { return RectTransform::Ensure(gameObject()); }

bool Graphic::Raycast(const Vec2& screenPoint) const { return rectTransform().ScreenPointInside(screenPoint); }

}  // namespace rk
