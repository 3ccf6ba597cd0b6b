#pragma once
// The race HUD's authored tuning, carried by the HUD screen's "inGame" element ("widgets":
// [{"type": "HudSettings", ...}]) and copied into the interface controller when it binds.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"

namespace game {

class HudSettings : public rk::Component {
  RK_COMPONENT(HudSettings)
 public:
  rk::Curve countdownTransition = rk::Curve::Constant(1.0f);  ///< font-size factor over a countdown second
  std::string playerPositionFormatting = "{0}<size=70> {1}</size>";  ///< {0} place number, {1} suffix
  bool coinPrefix = true;                   ///< "$" before the coin count
  float killStatsHeightOffset = 1.5f;       ///< world units above the kart
  float killStatsSideOffset = 0.0f;         ///< world units right of the kart, as the camera sees it
  rk::Curve statsBopScale = rk::Curve::Constant(1.0f);
  float statsBopDuration = 0.25f;
  float powerupDisplayDuration = 1.5f;
  rk::Curve powerupDisplayScale = rk::Curve::Constant(1.0f);
  float coinPickupRate = 0.05f;             ///< seconds between the coins of one pick-up
};

}  // namespace game
