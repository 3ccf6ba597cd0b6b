#pragma once
// The race's screens. The game state reads which upgrade the shop has selected and whether the
// coin-multiplier video was watched; the track objects, the knock-outs and the landing report
// their rewards here. Until the screens are built this keeps what needs no screen: the counters'
// texts, the last power-up shown, the landing reward and the kill tutorial's time scale.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"
#include "game/core/DevKeys.h"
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
  bool rewardedVideoCoinMultiplierWatched = false;
  float tutorialGlidingTimeScale = 0.25f;  ///< time scale while a tutorial is open, 0 < value <= 1
  bool coinPrefix = true;                  ///< the coin counter reads "$" before the number
  bool tutorialKillVisible = false;        ///< the kill tutorial panel is open

  // What the counters read.
  std::string coinCountText;
  std::string killCountText;
  std::string flyingCoinsText;
  std::optional<LandingRewardShown> landingReward;
  rk::SpritePtr powerupIconShown;  ///< the icon of the last item the player took
  int powerupsShown = 0;           ///< items the player took this race
  int coinsFlying = 0;             ///< coins sent flying to the coin counter this race
  int flyingCoinsFlying = 0;       ///< coins sent flying to the flying-coin counter this race
  /// The knock-out pop-ups: where (kept a tenth of the screen in from its edges) and the text.
  struct KillPopup {
    rk::Vec2 screenPosition{0.0f};
    std::string text;
  };
  std::vector<KillPopup> killPopups;

  /// A coin was collected (amount coins fly to the counter); the counter shows the new balance.
  void CoinPickup(float amount, const rk::Vec2& screenPosition);
  /// A flying coin was collected; the caller has already added it to the flying total.
  void FlyingCoinPickup(float amount, const rk::Vec2& screenPosition);
  /// The player took an item: its icon shows.
  void PowerupPickup(const rk::SpritePtr& powerupIcon);
  /// A knock-out's coin pop-up; the caller has already added the coins to the balance.
  void OnOpponentKill(const rk::Vec3& screenPosition, float coinReward);
  /// Opens the kill tutorial at the first kill while "tutorialKill" is 0: time slows.
  void CheckKillTutorial();
  /// Opens or closes the kill tutorial and records the choice; closing restores normal time.
  void ToggleKillTutorial(bool active);
  /// The landing sequence has multiplied and paid the flying coins.
  void LandingReward(const rk::Vec3& screenPosition, int coinCount, float multiplier);

  /// The crown has moved: to the player's kart (true) or to an opponent's.
  void OnLeadChanged(bool isPlayer);

  void UpdateCoinCount();
  void UpdateKillCount();
  void UpdateFlyingCoinMultiplier(bool bop);

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
