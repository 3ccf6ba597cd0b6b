/*
 * Drives the panel's local scale and its canvas group's alpha with two separate tweens toward the
 * same end value, 0 or 1.
 */
#include "game/screens/widgets/PopupView.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace game {

void PopupView::Awake() {
  canvasGroup_ = gameObject().GetComponent<rk::CanvasGroup>();
  if (rk::CanvasGroup* group = canvasGroup_.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
    group->alpha = 0.0f;
  }
  transform().SetLocalScale(rk::Vec3(0.0f));
}

void PopupView::OnOffPopup(bool on, std::function<void()> callBack) {
  rk::CanvasGroup* group = canvasGroup_.Get();
  if (group) (void)rk::Tween::Complete(*group, true);
  (void)rk::Tween::Complete(transform(), true);
  const float v = on ? 1.0f : 0.0f;
  (void)rk::Tween::Scale(transform(), v, kScaleSeconds);
  // Without a canvas group there is no fade to wait for, so the callback runs at once.
  if (!group) {
    if (callBack) callBack();
    return;
  }
  rk::Tween fade = rk::Tween::Fade(*group, v, kFadeSeconds);
  if (callBack) fade.OnComplete(std::move(callBack));
  // Pointer handling switches now rather than at the fade's end, so a closing panel stops taking
  // clicks while still visible.
  group->interactable = on;
  group->blocksRaycasts = on;
}

}  // namespace game
