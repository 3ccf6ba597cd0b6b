#pragma once
// An upgrade tab of the shop: selecting it shows its upgrade, with the buy button taking the
// tab's face colour (the image on the tab) and backdrop colour (the image on the tab's parent).
#include "engine/core/Component.h"
#include "game/progression/UserProgression.h"

namespace game {

class UIUpgrade : public rk::Component {
  RK_COMPONENT(UIUpgrade)
 public:
  UpgradeType upgradeType = UpgradeType::Speed;

  /// Shows this tab's upgrade in the shop (wired to the tab's onTabSelected).
  void SetUpgradeActive();
};

}  // namespace game
