/*
 * Passes the tab's upgrade type and two image colours to the interface controller, which updates
 * the display.
 */
#include "game/screens/widgets/UIUpgrade.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiImage.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

void UIUpgrade::SetUpgradeActive() {
  const rk::UiImage* face = gameObject().GetComponent<rk::UiImage>();
  rk::Transform* parent = transform().parent();
  const rk::UiImage* backdrop = parent ? parent->gameObject().GetComponent<rk::UiImage>() : nullptr;
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  // All three are needed: if either image or the controller is absent, the display stays as it
  // was.
  if (!face || !backdrop || !ui) return;
  ui->UpdateUpgradeDisplay(upgradeType, face->color, backdrop->color);
}

}  // namespace game
