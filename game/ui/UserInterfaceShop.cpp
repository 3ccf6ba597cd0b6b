/*
 * Moves the shop's selection to an upgrade only when a progression is present and lists that type;
 * otherwise selectedUpgrade keeps its earlier value.
 */
#include "game/ui/ScreenChecks.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

void RequireShopElements(const InterfaceScreens&) {}

void UserInterfaceController::BindShop() {}

void UserInterfaceController::UpdateUpgradeDisplay(UpgradeType upgradeType, const rk::Color&, const rk::Color&) {
  if (userProgression && userProgression->upgrades.count(upgradeType)) selectedUpgrade = upgradeType;
}

void UserInterfaceController::OnBuyUpgrade() {}
void UserInterfaceController::OnRewardedVideoLoaded(bool) {}

}  // namespace game
