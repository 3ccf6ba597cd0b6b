#pragma once
// The race HUD's authored tuning, carried by the HUD screen's "inGame" element ("widgets":
// [{"type": "HudSettings", ...}]) and taken on by the HUD's controller when it binds.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"

namespace game {

/// The tuning itself; the HUD's controller takes it on when it binds the screen.
struct HudTuning {
  rk::Curve countdownTransition = rk::Curve::Constant(1.0f);  ///< font-size factor over a countdown second
  std::string playerPositionFormatting = "{0}<size=70> {1}</size>";  ///< {0} place number, {1} suffix
  bool coinPrefix = true;                   ///< "$" before the coin count
  float killStatsHeightOffset = 1.5f;       ///< world units above the kart
  float killStatsSideOffset = 0.0f;         ///< world units right of the kart, as the camera sees it (beside "YOU")
  rk::Curve statsBopScale = rk::Curve::Constant(1.0f);
  float statsBopDuration = 0.25f;
  float powerupDisplayDuration = 1.5f;
  rk::Curve powerupDisplayScale = rk::Curve::Constant(1.0f);
  float coinPickupRate = 0.05f;             ///< seconds between the coins of one pick-up
};

class HudSettings : public rk::Component {
  RK_COMPONENT(HudSettings)
 public:
  HudTuning tuning;
};

}  // namespace game
