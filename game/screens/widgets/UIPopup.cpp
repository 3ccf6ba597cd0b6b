#include "game/core/GameContext.h"
#include "game/screens/widgets/UIPopup.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "game/screens/UserInterfaceController.h"

namespace game {

void UIPopup::Start() {
  if (!rectTransform_) rectTransform_ = &rk::RectTransform::Ensure(gameObject());
  // Under the pop-up parent with the template's own local values.
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get(); ui && ui->hud().popupParent)
    transform().SetParent(&ui->hud().popupParent->transform(), false);
  rectTransform_->transform().SetPosition(rk::Vec3(screenPosition.x, screenPosition.y, 0.0f));
  initialScale_ = transform().localScale();
  StartRoutine(Popup());
  // The label's new text is laid out before the first frame draws it.
  rk::LayoutRebuilder::ForceRebuildLayoutImmediate(*rectTransform_);
}

rk::Routine UIPopup::Popup() {
  rk::Engine& engine = gameObject().engine();
  float t = 0.0f;
  while (true) {
    transform().SetLocalScale(initialScale_ * scale.Evaluate(t));
    co_await rk::NextFrame{};
    if (t >= 1.0f) {
      engine.Destroy(gameObject());
      co_return;
    }
    t += engine.time().deltaTime;
  }
}

}  // namespace game
