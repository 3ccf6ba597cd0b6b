/*
 * Builds the race's screens, keeps the counters' texts current and runs the kill tutorial's slow
 * motion. Awake takes tuning and progression from GameAssets, builds and binds the layouts, and
 * subscribes to CartManager's knock-out list; Start then fills both counters. CheckKillTutorial
 * and ToggleKillTutorial share the "tutorialKill" preference, tutorialKillVisible and the engine's
 * time settings: the first slows time, and closing through the second restores it.
 */
#include "game/ui/UserInterfaceController.h"

#include "engine/core/FieldVisitor.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/content/GameAssets.h"
#include "game/core/CartManager.h"
#include "game/ui/ScreenChecks.h"
#include "game/ui/widgets/CoinPickup.h"
#include "game/ui/widgets/UIPopup.h"

namespace game {

namespace {

// The step that closing the tutorial restores. CheckKillTutorial scales the same 1/60 by its time
// scale, so a change here must be made there too.
constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;

}  // namespace

void RequireFlowElements(const InterfaceScreens&) {}

void UserInterfaceController::Awake() {
  ClaimInstance();
  rk::Engine& engine = gameObject().engine();
  // Without loaded assets the tuning keeps its defaults and no layout is built or bound, but the
  // knock-out subscription below is still made.
  if (GameAssets::Loaded()) {
    const GameAssets& assets = GameAssets::Get();
    tutorialGlidingTimeScale = assets.tuning.tutorialGlidingTimeScale;
    userProgression = assets.userProgression;
    // The screens, bottom to top in the order of their canvases' sorting.
    preGameLayout_ = rk::BuildScreen(engine, assets.screens.preGame);
    hudLayout_ = rk::BuildScreen(engine, assets.screens.hud);
    resultsLayout_ = rk::BuildScreen(engine, assets.screens.results);
    tutorialsLayout_ = rk::BuildScreen(engine, assets.screens.tutorials);
    unlockLayout_ = rk::BuildScreen(engine, assets.screens.unlock);
    // Binding comes after all five layouts have been built.
    BindFlow();
    BindHud();
    BindShop();
    BindResults();
  }
  // The kill counter follows every knock-out; the roster has emptied the list at its creation.
  CartManager::OnOpponentKill.Add(*this, [this] { UpdateKillCount(); });
}

void UserInterfaceController::BindFlow() {}

// Both texts are filled before any coin or knock-out arrives, so the counters do not start out
// blank.
void UserInterfaceController::Start() {
  UpdateKillCount();
  UpdateCoinCount();
}

void UserInterfaceController::Update() {
  // Test key: forget every saved value. No save follows and what is loaded stays in memory.
  rk::Engine& engine = gameObject().engine();
  // With the preferences gone "tutorialKill" reads as 0 again, so the next CheckKillTutorial can
  // open the tutorial once more.
  if (DevKeys::enabled && engine.input().GetKeyDown(rk::Key::B)) engine.prefs().DeleteAll();
  // Until the kill tutorial's panel is laid out, a tap anywhere closes it, as its control will.
  if (tutorialKillVisible && !tutorialKillPanel && engine.input().GetMouseButtonDown()) ToggleKillTutorial(false);
  UpdateHud();
}

void UserInterfaceController::LateUpdate() { PlaceKillStats(); }

void UserInterfaceController::Visit(rk::FieldVisitor& v) {
  v(preGame, inGame, postGame, nameInput, controlsTutorial, tutorialKillPanel, tutorialGlidingPanel, settingsContent,
    hapticsOn, hapticsOff, soundOn, soundOff);
  v(countdown, countdownText, trackProgress, progress, playerIndicator, leaderIndicator, playerPosition, coins,
    coinCount, kills, killCount, powerup, powerupIcon, popupParent, killCoinPopup, landingRewardPopup,
    coinPickupTemplate, coinBurstPickupTemplate, activePowerupCoroutine_);
  v(upgradeInfo, upgradeCurrent, upgradeNext, upgradeWithCurrency, upgradeWithRewardedVideo, upgradeCost,
    upgradeButton, upgradeButtonClickable, nextUpgradeBackground);
  v(rankingsParent, finishText, postPlace, postCoinCount, postKillCount, levelProgress, currentLevel, nextLevel,
    postGameContinue, postGameContinueText, rewardedVideoCoinMultiplierParent, coinMultiplierButton, revive,
    reviveButton, reviveBar, flyingCoinPanel, flyingCoin, flyingCoins, flyingCoinMultiplierTarget, standingsNames);
}

void UserInterfaceController::OnGameStateChanged(EGameState) {}
void UserInterfaceController::ToggleTutorial(bool) {}
void UserInterfaceController::ToggleSettings() {}
void UserInterfaceController::ToggleHaptics() {}
void UserInterfaceController::SetHapticsIcon(bool) {}
void UserInterfaceController::ToggleSound() {}
void UserInterfaceController::SetSoundIcon(bool) {}
void UserInterfaceController::OnPrivacyPolicyTriggered() {}
void UserInterfaceController::OnPlayerNameChanged() {}
void UserInterfaceController::OnRaceStart() {}
void UserInterfaceController::OnFinishGlideStart(float) {}

rk::Routine UserInterfaceController::TutorialGliding() { co_return; }

// Any non-zero "tutorialKill" means the tutorial was already closed. The physics step shrinks with
// the time scale: at 0.25 it becomes 0.25 / 60, about 0.0042 s, a quarter of the normal step.
// Without that, physics would advance in coarser steps relative to the slowed motion.
void UserInterfaceController::CheckKillTutorial() {
  rk::Engine& engine = gameObject().engine();
  if (engine.prefs().GetInt("tutorialKill", 0) != 0) return;
  tutorialKillVisible = true;
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
}

// Closing stores -1, which makes CheckKillTutorial return early from then on; opening stores 0,
// which lets it run again. Opening here does not slow time, as only CheckKillTutorial does that.
// Save's result is discarded, so the flag and the time settings change whatever it reports.
void UserInterfaceController::ToggleKillTutorial(bool active) {
  rk::Engine& engine = gameObject().engine();
  engine.prefs().SetInt("tutorialKill", active ? 0 : -1);
  (void)engine.prefs().Save();
  tutorialKillVisible = active;
  if (!active) {
    // Time returns to fixed normal values, not to whatever was set before the tutorial opened.
    engine.time().timeScale = 1.0f;
    engine.time().fixedDeltaTime = kDefaultPhysicsStep;
  }
}

}  // namespace game
