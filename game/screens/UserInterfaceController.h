#pragma once
// The race's screens: pre-race (start, shop, settings, name), the HUD, the results with the
// revive and coin-multiplier offers, the tutorials, and the pop-ups and flying coins. The
// screens are laid out from assets/ui/*.json (see InterfaceScreens) and built at creation; the
// fields below are the elements this controller drives, looked up by name once built.
//
// The work is split by screen across four files:
//   UserInterfaceController.cpp  screen flow, settings, name, tutorials, creation and binding
//   UserInterfaceHud.cpp         the race HUD: bar, place, countdown, counters, pop-ups
//   UserInterfaceShop.cpp        the upgrade shop
//   UserInterfaceResults.cpp     results, revive, coin multiplier, landing reward
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiLayout.h"
#include "game/dev/DevKeys.h"
#include "game/race/GameState.h"
#include "game/core/SceneSingleton.h"
#include "game/progression/UserProgression.h"

namespace rk {
class Button;
class CanvasGroup;
class InputField;
class RectTransform;
class Text;
class UiImage;
}  // namespace rk

namespace game {

class Cart;
class CoinPickup;
class UIPopup;

/// The name the results' standings show for a kart (its name tag's).
[[nodiscard]] std::string ActorNameOf(const Cart& cart);

/// The authored screens, read and checked at start-up (GameAssets).
struct InterfaceScreens {
  rk::UiScreen preGame;    ///< assets/ui/pregame.json: start control, shop, settings, name
  rk::UiScreen hud;        ///< assets/ui/hud.json: HUD, counters, pop-up parent and templates
  rk::UiScreen results;    ///< assets/ui/results.json: results, revive, multiplier
  rk::UiScreen tutorials;  ///< assets/ui/tutorials.json: controls, kill and gliding tutorials
  rk::UiScreen unlock;     ///< assets/ui/unlock.json: the unlock popup
  rk::UiScreen notice;     ///< assets/ui/notice.json: the notice that progress cannot be saved

  /// Reads every screen file under `dir`; throws rk::DataError naming the file and field,
  /// including for an element a screen needs that is missing or lacks a part.
  [[nodiscard]] static InterfaceScreens Load(const std::filesystem::path& dir);
};

class UserInterfaceController : public rk::Component, public SceneSingleton<UserInterfaceController> {
  RK_COMPONENT(UserInterfaceController)
 public:
  using Rect = rk::Ref<rk::RectTransform>;
  using Label = rk::Ref<rk::Text>;
  using Labels = std::vector<rk::Ref<rk::Text>>;
  using Image = rk::Ref<rk::UiImage>;

  // ---------------------------------------------------------------- screen flow (flow)
  std::shared_ptr<UserProgression> userProgression;
  Rect preGame;
  Rect inGame;
  Rect postGame;
  rk::Ref<rk::InputField> nameInput;
  Rect controlsTutorial;
  Rect tutorialKillPanel;
  float tutorialGlidingTimeScale = 0.25f;  ///< time scale while a tutorial is open, 0 < value <= 1
  Rect tutorialGlidingPanel;
  Rect settingsContent;
  Image hapticsOn;
  Image hapticsOff;
  Image soundOn;
  Image soundOff;
  bool tutorialKillVisible = false;  ///< the kill tutorial panel is open
  /// The pre-race screen's control that starts the race (GameState::StartGame).
  rk::Ref<rk::Button> startControl;
  /// Longest player name kept, in whole characters.
  static constexpr int kPlayerNameLimit = 24;

  void OnGameStateChanged(EGameState gameState);
  void ToggleTutorial(bool active);
  void ToggleSettings();
  void ToggleHaptics();
  void SetHapticsIcon(bool on);
  void ToggleSound();
  void SetSoundIcon(bool on);
  void OnPrivacyPolicyTriggered();
  void OnPlayerNameChanged();
  /// Opens the kill tutorial at the first kill while "tutorialKill" is 0: time slows.
  void CheckKillTutorial();
  /// Opens or closes the kill tutorial and records the choice; closing restores normal time.
  void ToggleKillTutorial(bool active);
  rk::Routine TutorialGliding();

  /// A name as it may be stored and shown: no markup tags (`<...>`), no control characters, no
  /// broken UTF-8, trimmed of white space, at most kPlayerNameLimit whole characters.
  [[nodiscard]] static std::string CleanPlayerName(std::string_view name);
  /// The start control can be pressed now: the race has not started and the pre-race screen shows.
  [[nodiscard]] bool StartControlShowing() const;
  /// The centre of the start control in screen pixels (origin bottom-left), as laid out now;
  /// for drivers that tap it through the input path (--autoplay).
  [[nodiscard]] rk::Vec2 StartControlScreenCentre() const;
  /// A screen or panel covers the race now (the results, the settings, the unlock popup, an
  /// advert or the consent screen): the race behind is dimmed and its tags and markers hidden.
  [[nodiscard]] bool RaceCovered() const;
  [[nodiscard]] bool settingsVisible() const { return settingsVisible_; }
  /// The selected upgrade has a stage left and the balance pays for it.
  [[nodiscard]] bool CanBuySelected() const;
  /// The built screens, for lookups by name (drivers, tests).
  [[nodiscard]] const rk::UiLayout& preGameScreen() const { return preGameLayout_; }
  [[nodiscard]] const rk::UiLayout& tutorialsScreen() const { return tutorialsLayout_; }
  [[nodiscard]] const rk::UiLayout& hudScreen() const { return hudLayout_; }
  [[nodiscard]] const rk::UiLayout& resultsScreen() const { return resultsLayout_; }
  [[nodiscard]] const rk::UiLayout& unlockScreen() const { return unlockLayout_; }

  // ---------------------------------------------------------------- HUD (hud)
  Rect countdown;
  int countdownDuration = 3;
  rk::Curve countdownTransition = rk::Curve::Constant(1.0f);
  Label countdownText;
  rk::Ref<rk::CanvasGroup> trackProgress;
  Image progress;
  Image playerIndicator;
  Image leaderIndicator;
  Label playerPosition;
  Rect playerPositionBacking;  ///< behind the place text; shown and hidden with it (optional)
  std::string playerPositionFormatting = "{0}<size=70> {1}</size>";
  Rect coins;
  Labels coinCount;
  bool coinPrefix = true;  ///< the coin counter reads "$" before the number
  Rect kills;
  Labels killCount;
  float killStatsHeightOffset = 1.5f;
  float killStatsSideOffset = 0.0f;  ///< world units right of the kart (beside its "YOU" tag)
  rk::Curve statsBopScale = rk::Curve::Constant(1.0f);
  float statsBopDuration = 0.25f;
  Rect powerup;
  Image powerupIcon;
  float powerupDisplayDuration = 1.5f;
  rk::Curve powerupDisplayScale = rk::Curve::Constant(1.0f);
  Rect popupParent;
  rk::Ref<UIPopup> killCoinPopup;
  rk::Ref<UIPopup> landingRewardPopup;
  rk::Ref<game::CoinPickup> coinPickupTemplate;
  rk::Ref<game::CoinPickup> coinBurstPickupTemplate;
  float coinPickupRate = 0.05f;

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

  /// Item boxes the player took in this race (each one showed the power-up display).
  [[nodiscard]] int powerupPickups() const { return powerupPickups_; }
  /// The countdown's text at a step: the seconds left before the karts go, then "Go!" on the
  /// last step, the one at which they are released (steps = the delay + 1).
  [[nodiscard]] static std::string CountdownText(int step, int steps);

  // ---------------------------------------------------------------- shop (flow)
  Label upgradeInfo;
  Label upgradeCurrent;
  Label upgradeNext;
  Rect upgradeWithCurrency;
  Rect upgradeWithRewardedVideo;
  Label upgradeCost;
  std::vector<Image> upgradeButton;  ///< 0: the buy button's face, 1: its backdrop
  rk::Ref<rk::Button> upgradeButtonClickable;
  Image nextUpgradeBackground;
  UpgradeType selectedUpgrade = UpgradeType::Speed;

  void UpdateUpgradeDisplay(UpgradeType upgradeType, const rk::Color& defaultColor, const rk::Color& backdropColor);

  // ---------------------------------------------------------------- results (results)
  Rect rankingsParent;
  Labels finishText;
  Label postPlace;
  Labels postCoinCount;
  Labels postKillCount;
  Image levelProgress;
  Label currentLevel;
  Label nextLevel;
  Rect postGameContinue;
  Labels postGameContinueText;
  Rect rewardedVideoCoinMultiplierParent;
  rk::Ref<rk::Button> coinMultiplierButton;
  bool rewardedVideoCoinMultiplierWatched = false;
  Rect revive;
  rk::Ref<rk::Button> reviveButton;
  Image reviveBar;
  Rect flyingCoinPanel;
  Image flyingCoin;
  Labels flyingCoins;
  Rect flyingCoinMultiplierTarget;
  Labels standingsNames;

  Label coinMultiplierText;  ///< the multiplier offer's label: "x" and the factor

  // What the end of this race has come to, read by the race summary.
  float landingMultiplier = 0.0f;  ///< the landing pad's multiplier; 0 until the player lands
  int playerStandingsRow = -1;     ///< the results' row lit as the player's; -1 for none
  int revivesWatched = 0;          ///< revive videos watched to the end in this race
  /// Raised once, as the results ask for the next race (continue, or a video closed early).
  rk::CallbackList<> onResultsLeft;

  /// A flying coin was collected; the caller has already added it to the flying total.
  void FlyingCoinPickup(float amount, const rk::Vec2& screenPosition);
  void UpdateFlyingCoinMultiplier(bool bop);
  /// The landing sequence has multiplied and paid the flying coins.
  void LandingReward(const rk::Vec3& screenPosition, float coinCount, float multiplier);
  void ApplyFlyingCoinMultiplier();
  rk::Routine LerpFlyingCoinCount(float current, float target);
  void PostGameEvaluation(bool sucess, int playerPosition);
  void UpdateStandings();
  rk::Routine ReviveCountdown();
  void CoinBurst(float amount, const rk::Vec2& screenPosition);
  void OnPlayerRevived();

  // ---------------------------------------------------------------- engine hooks (flow)
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  // Built screens, kept for lookups by name.
  rk::UiLayout preGameLayout_, hudLayout_, resultsLayout_, tutorialsLayout_, unlockLayout_, noticeLayout_;

  // flow
  bool settingsVisible_ = false;
  void BindFlow();
  void OnRaceStart();
  void OnFinishGlideStart(float);
  void OnStartPressed();
  void OnPlayerNameEditEnded();
  void ShowConsentSettings();
  void UpdateShades();
  void LightSwitchTexts(const std::string& setting, bool on);

  // hud
  rk::RoutineHandle activePowerupCoroutine_;
  int powerupPickups_ = 0;
  void BindHud();
  void UpdateHud();
  void PlaceKillStats();
  float killStatsSide_ = 1.0f;  ///< +1: the kill stats right of "YOU", -1: left
  /// One coin of a pick-up: cloned from `coinTemplate` at a screen point under `popupParent`,
  /// beneath the other pop-ups, flying to `target`; `bopTarget` bops when its flight is over.
  void SpawnCoin(const game::CoinPickup& coinTemplate, const rk::Vec2& screenPosition, Rect target, Rect bopTarget);

  // shop
  bool upgradeWithRewardedVideoValid_ = false;
  bool upgradeWithRewardedVideoTriggered_ = false;
  void BindShop();
  void OnBuyUpgrade();
  /// Marks the selected tab and shades the buy button when it cannot be used.
  void StyleShop(UpgradeType shown);
  void UpdateBuyButton();
  void OnRewardedVideoLoaded(bool loaded);

  // results
  bool reviveUsed_ = false;
  bool resultsLeft_ = false;   ///< the next race has been asked for: further taps do nothing
  rk::Ref<rk::Component> continuePulse_;  ///< the continue control's pulse, when it has one
  std::string coinMultiplierFormat_ = "x{0}";
  void BindResults();
  void OnReviveClicked();
  void MarkPlayerRow();
  void ShowLandingResult(float multiplier);
  void OnCoinMultiplierClicked();
  void OnContinueClicked();
  void CoinMultiplierReward(float coinsBefore, float coinsAfter);
  void SetContinuePulse(bool on);
  void SetContinueText(const char* text);
  void LeaveResults();
};

}  // namespace game
