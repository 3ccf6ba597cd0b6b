/*
 * Each component captures its image, scale or position in Start, then advances its own clock by
 * frame time times speed in Update. The two motions compute from the captured start value, so
 * offsets do not pile up from frame to frame.
 */
#include "game/screens/widgets/Pulses.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace game {

void UIPulse::Start() { image_ = gameObject().GetComponent<rk::UiImage>(); }

void UIPulse::Update() {
  rk::UiImage* image = image_.Get();
  if (!image) return;
  const rk::Time& clock = gameObject().engine().time();
  time += (unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime) * speed;
  image->color.a = alpha.Evaluate(time);
}

void UITransformPulse::Start() {
  if (!target) target = gameObject();
  startScale_ = target->transform().localScale();
}

void UITransformPulse::Update() {
  rk::GameObject* t = target.Get();
  if (!t) return;
  time += gameObject().engine().time().deltaTime * speed;
  // With amplitude 0.1 the factor runs from 0.9 to 1.1, and a phase of 0 gives the start scale.
  t->transform().SetLocalScale(startScale_ * (std::sin(time) * amplitude + 1.0f));
}

void Tutorial::Start() {
  rectTransform_ = rk::RectTransform::Ensure(gameObject());
  startPositionX_ = rectTransform_->anchoredPosition().x;
}

void Tutorial::Update() {
  rk::RectTransform* rect = rectTransform_.Get();
  if (!rect) return;
  time_ += gameObject().engine().time().deltaTime * speed;
  // Only x is driven; y is read back each frame, so changes made to it elsewhere survive.
  rect->SetAnchoredPosition(rk::Vec2(startPositionX_ + position.Evaluate(time_) * amplitude, rect->anchoredPosition().y));
}

}  // namespace game
