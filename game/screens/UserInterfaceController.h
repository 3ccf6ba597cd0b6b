#pragma once
// The race's screens, one controller each, and the coordinator that builds them and switches
// them with the game state:
//   PreRaceController  pre-race: start control, name, settings, the upgrade shop
//   HudController      the race HUD, the flying-coin counter, the pop-up layer and its coins
//   ResultsController  results, standings, the revive and coin-multiplier offers
//   PopupsController   the tutorials, the unlock popup's shade and the save notice
// The screens are laid out from assets/ui/*.json (checked at start-up, see InterfaceScreens)
// and built at creation; each controller binds its elements by a table (ScreenTable). The game
// reaches the screens through this controller: the operations it calls are kept here.
#include <filesystem>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiLayout.h"
#include "game/core/SceneSingleton.h"
#include "game/race/GameState.h"
#include "game/screens/HudController.h"
#include "game/screens/PopupsController.h"
#include "game/screens/PreRaceController.h"
#include "game/screens/ResultsController.h"
#include "game/screens/ScreenRefs.h"

namespace game {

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

class UserInterfaceController : public rk::Component, public SceneSingleton<UserInterfaceController>,
                                public ScreenRefs {
  RK_COMPONENT(UserInterfaceController)
 public:
  [[nodiscard]] PreRaceController& preRace() const { return *preRace_; }
  [[nodiscard]] HudController& hud() const { return *hud_; }
  [[nodiscard]] ResultsController& results() const { return *results_; }
  [[nodiscard]] PopupsController& popups() const { return *popups_; }

  void OnGameStateChanged(EGameState gameState);
  /// A screen or panel covers the race now (the results, the settings, the unlock popup, an
  /// advert or the consent screen): the race behind is dimmed and its tags and markers hidden.
  [[nodiscard]] bool RaceCovered() const;

  // What the rest of the game calls, passed to the screen that shows it.
  void OnLeadChanged(bool isPlayer) { hud_->OnLeadChanged(isPlayer); }
  void PowerupPickup(const rk::SpritePtr& icon) { hud_->PowerupPickup(icon); }
  void OnOpponentKill(const rk::Vec3& screenPosition, float coinReward) { hud_->OnOpponentKill(screenPosition, coinReward); }
  void CoinPickup(float amount, const rk::Vec2& screenPosition) { hud_->CoinPickup(amount, screenPosition); }
  void FlyingCoinPickup(float amount, const rk::Vec2& screenPosition) { hud_->FlyingCoinPickup(amount, screenPosition); }
  void LandingReward(const rk::Vec3& screenPosition, float coinCount, float multiplier) {
    hud_->LandingReward(screenPosition, coinCount, multiplier);
  }
  void UpdateCoinCount() { hud_->UpdateCoinCount(); }
  void CheckKillTutorial() { popups_->CheckKillTutorial(); }
  void ToggleTutorial(bool active) { popups_->ToggleTutorial(active); }
  void UpdateUpgradeDisplay(UpgradeType type, const rk::Color& defaultColor, const rk::Color& backdropColor) {
    preRace_->UpdateUpgradeDisplay(type, defaultColor, backdropColor);
  }
  void ToggleSettings() { preRace_->ToggleSettings(); }
  void OnPrivacyPolicyTriggered() { preRace_->OnPrivacyPolicyTriggered(); }
  [[nodiscard]] bool StartControlShowing() const { return preRace_->StartControlShowing(); }
  [[nodiscard]] rk::Vec2 StartControlScreenCentre() const { return preRace_->StartControlScreenCentre(); }

  /// The built screens, for lookups by name (drivers, tests).
  [[nodiscard]] const rk::UiLayout& preGameScreen() const { return preGameLayout_; }
  [[nodiscard]] const rk::UiLayout& tutorialsScreen() const { return tutorialsLayout_; }
  [[nodiscard]] const rk::UiLayout& hudScreen() const { return hudLayout_; }
  [[nodiscard]] const rk::UiLayout& resultsScreen() const { return resultsLayout_; }
  [[nodiscard]] const rk::UiLayout& unlockScreen() const { return unlockLayout_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override {
    v("preRace_", preRace_, "hud_", hud_, "results_", results_, "popups_", popups_);
    v("preGameLayout_", preGameLayout_, "hudLayout_", hudLayout_, "resultsLayout_", resultsLayout_,
      "tutorialsLayout_", tutorialsLayout_, "unlockLayout_", unlockLayout_, "noticeLayout_", noticeLayout_);
  }

 private:
  rk::Ref<PreRaceController> preRace_;
  rk::Ref<HudController> hud_;
  rk::Ref<ResultsController> results_;
  rk::Ref<PopupsController> popups_;
  rk::UiLayout preGameLayout_, hudLayout_, resultsLayout_, tutorialsLayout_, unlockLayout_, noticeLayout_;
  void OnRaceStart();
  void OnFinishGlideStart(float);
};

}  // namespace game
