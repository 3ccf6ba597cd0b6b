#pragma once
// The race HUD (assets/ui/hud.json): the progress bar with the player's and the leader's
// markers, the place, the countdown, the coin and kill counters, the power-up display, the
// flying-coin counter of the finish glide, and the pop-up layer where coins fly and pop-ups show.
// The tuning rides on the file's "inGame" element.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiLayout.h"
#include "game/screens/ScreenRefs.h"
#include "game/screens/widgets/HudSettings.h"

namespace rk {
class CanvasGroup;
}  // namespace rk

namespace game {

class CoinPickup;
class UIPopup;

/// The tuning (HudTuning: countdownTransition, playerPositionFormatting, coinPrefix, the kill
/// stats' offsets, the bops, the power-up display, coinPickupRate) comes from the screen file.
class HudController : public rk::Component, public HudTuning, public ScreenRefs {
  RK_COMPONENT(HudController)
 public:
  Rect inGame;
  Rect countdown;
  int countdownDuration = 3;
  Label countdownText;
  rk::Ref<rk::CanvasGroup> trackProgress;
  Image progress;
  Image playerIndicator;
  Image leaderIndicator;
  Label playerPosition;
  Rect playerPositionBacking;  ///< behind the place text, shown and hidden with it (optional)
  Rect coins;
  Labels coinCount;
  Rect kills;
  Labels killCount;
  Rect powerup;
  Image powerupIcon;
  Rect popupParent;
  rk::Ref<UIPopup> killCoinPopup;
  rk::Ref<UIPopup> landingRewardPopup;
  rk::Ref<game::CoinPickup> coinPickupTemplate;
  rk::Ref<game::CoinPickup> coinBurstPickupTemplate;
  Rect flyingCoinPanel;
  Image flyingCoin;
  Labels flyingCoins;
  Rect flyingCoinMultiplierTarget;
  float landingMultiplier = 0.0f;  ///< the landing pad's multiplier; 0 until the player lands

  /// Checks hud.json at start-up; throws rk::DataError naming the file and the element.
  static void Require(const rk::UiScreen& screen);
  void Bind(const rk::UiLayout& layout);

  void OnLeadChanged(bool isPlayer);
  void FadeTrackProgress(bool fadeIn);
  rk::Routine DoPreRoundCountdown();
  /// The player took an item: its icon shows for a while.
  void PowerupPickup(const rk::SpritePtr& icon);
  rk::Routine DoPowerupPickup();
  /// A knock-out's coin pop-up and five flying coins; the caller has already paid the coins.
  void OnOpponentKill(const rk::Vec3& screenPosition, float coinReward);
  rk::Routine StatsBop(Rect targetRect);
  void UpdateCoinCount();
  void UpdateKillCount();
  /// Coins fly from a screen point to the coin counter; the counter shows the new balance.
  void CoinPickup(float amount, const rk::Vec2& screenPosition);
  /// The place suffix of a standings index: "ST", "ND", "RD", else "TH".
  [[nodiscard]] static const char* PlaceSuffix(int index);
  /// The countdown's text at a step: the seconds left before the karts go, then "Go!" on the
  /// last step, the one at which they are released (steps = the delay + 1).
  [[nodiscard]] static std::string CountdownText(int step, int steps);
  /// Item boxes the player took in this race (each one showed the power-up display).
  [[nodiscard]] int powerupPickups() const { return powerupPickups_; }

  /// A flying coin was collected; the caller has already added it to the flying total.
  void FlyingCoinPickup(float amount, const rk::Vec2& screenPosition);
  void UpdateFlyingCoinMultiplier(bool bop);
  /// The landing sequence has multiplied and paid the flying coins.
  void LandingReward(const rk::Vec3& screenPosition, float coinCount, float multiplier);
  void ApplyFlyingCoinMultiplier();
  rk::Routine LerpFlyingCoinCount(float current, float target);
  /// A burst of coins that spread and scale around a screen point, then bop the coin counter.
  void CoinBurst(float amount, const rk::Vec2& screenPosition);

  void Update() override;      ///< the bar, the markers and the place, in InGame only
  void LateUpdate() override;  ///< the kill stats beside the player's kart, in every state
  void Visit(rk::FieldVisitor& v) override;

 private:
  /// Scales `target` from `rest` along `curve` (read at 0..1) over `duration` seconds, a step a
  /// frame, then back to `rest` and runs `done`; stops where it is if the target goes.
  rk::Routine ScaleAlongCurve(Rect target, rk::Vec3 rest, const rk::Curve& curve, float duration,
                              std::function<void()> done);
  rk::RoutineHandle activePowerupCoroutine_;
  int powerupPickups_ = 0;
  float killStatsSide_ = 1.0f;  ///< +1: the kill stats right of "YOU", -1: left
  /// One coin cloned from `coinTemplate` at a screen point under `popupParent`, beneath the other
  /// pop-ups, flying to `target`; `bopTarget` bops when its flight is over.
  void SpawnCoin(const game::CoinPickup& coinTemplate, const rk::Vec2& screenPosition, Rect target, Rect bopTarget);
};

}  // namespace game
