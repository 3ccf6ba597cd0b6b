/*
 * Moves a button's face between its rest position, recorded once in Start, and a lowered one.
 */
#include "game/screens/widgets/Button3D.h"

#include "engine/core/GameObject.h"

namespace game {

void Button3D::Start() {
  if (!target) target = rk::RectTransform::Ensure(gameObject());
  initialPosition_ = target->anchoredPosition();
}

void Button3D::SetDisplayActive(bool active) {
  rk::RectTransform* face = target.Get();
  if (!face) return;
  // Offsets from the rest position, so repeated presses don't add up: resting at y 100 with offset
  // 14, it stays at 86.
  face->SetAnchoredPosition(active ? initialPosition_ + rk::Vec2(0.0f, -onClickOffset) : initialPosition_);
}

void Button3D::OnPointerDown(const rk::PointerEventData&) { SetDisplayActive(true); }

void Button3D::OnPointerUp(const rk::PointerEventData&) {
  if (!overrideDisplayActive) SetDisplayActive(false);
}

}  // namespace game
