#pragma once
// The race's screens: the game state reads which upgrade the shop has selected and whether the
// coin-multiplier video was watched.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/DevKeys.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"
#include "game/progression/UserProgression.h"

namespace game {

class UserInterfaceController : public rk::Component, public SceneSingleton<UserInterfaceController> {
  RK_COMPONENT(UserInterfaceController)
 public:
  /// The landing reward the results screen shows: where, how many coins fly, and the multiplier.
  struct LandingRewardShown {
    rk::Vec3 screenPosition{0.0f};
    int coinCount = 0;
    float multiplier = 1.0f;
  };

  UpgradeType selectedUpgrade = UpgradeType::Speed;
  std::optional<LandingRewardShown> landingReward;

  void LandingReward(const rk::Vec3& screenPosition, int coinCount, float multiplier) {
    landingReward = LandingRewardShown{screenPosition, coinCount, multiplier};
  }
  bool rewardedVideoCoinMultiplierWatched = false;
  float tutorialGlidingTimeScale = 0.25f;  ///< time scale while a tutorial is open, 0 < value <= 1
  bool tutorialKillVisible = false;        ///< the kill tutorial panel is open

  /// A knock-out's coin pop-up; the caller has already added the coins to the balance. The
  /// pop-up itself comes with the race screen.
  void OnOpponentKill(const rk::Vec3& /*screenPosition*/, float /*coinReward*/) {}
  /// Opens the kill tutorial at a kill while "tutorialKill" is 0: time slows.
  void CheckKillTutorial() {
    rk::Engine& engine = gameObject().engine();
    if (engine.prefs().GetInt("tutorialKill", 0) != 0) return;
    tutorialKillVisible = true;
    engine.time().timeScale = tutorialGlidingTimeScale;
    engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
  }

  void Awake() override {
    ClaimInstance();
  }

  void Update() override {
    // Test key: forget every saved value. No save follows and what is loaded stays in memory.
    rk::Engine& engine = gameObject().engine();
    if (DevKeys::enabled && engine.input().GetKeyDown(rk::Key::B)) engine.prefs().DeleteAll();
  }

};

}  // namespace game
