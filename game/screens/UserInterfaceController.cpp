#include "game/core/GameContext.h"
#include "game/screens/UserInterfaceController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/GameAssets.h"
#include "game/core/SuperInvoke.h"
#include "game/dev/DevKeys.h"
#include "game/race/CartManager.h"
#include "game/racers/Cart.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/ScreenTable.h"
#include "game/screens/WidgetTypes.h"

namespace game {

namespace {

constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;

/// The component of that type on the object: the clone's own when this object was cloned.
template <typename T>
rk::Ref<T> Ensure(rk::GameObject& go) {
  if (T* found = go.GetComponent<T>()) return *found;
  return go.AddComponent<T>();
}

}  // namespace

InterfaceScreens InterfaceScreens::Load(const std::filesystem::path& dir) {
  const rk::UiWidgetTypes& widgets = GameWidgetTypes();
  InterfaceScreens s;
  s.preGame = rk::UiScreen::Load(dir, "ui/pregame.json", widgets);
  s.hud = rk::UiScreen::Load(dir, "ui/hud.json", widgets);
  s.results = rk::UiScreen::Load(dir, "ui/results.json", widgets);
  s.tutorials = rk::UiScreen::Load(dir, "ui/tutorials.json", widgets);
  s.unlock = rk::UiScreen::Load(dir, "ui/unlock.json", widgets);
  s.notice = rk::UiScreen::Load(dir, "ui/notice.json", widgets);
  PopupsController::Require(s.tutorials, s.unlock, s.notice);
  HudController::Require(s.hud);
  PreRaceController::Require(s.preGame);
  ResultsController::Require(s.results);
  return s;
}

// ------------------------------------------------------------------------------ creation

void UserInterfaceController::Awake() {
  ClaimInstance(GameContext::Of(*this).userInterfaceController);
  // The screens' controllers come right after this one, so that each frame they run in this
  // order before the screens' own widgets.
  preRace_ = Ensure<PreRaceController>(gameObject());
  hud_ = Ensure<HudController>(gameObject());
  results_ = Ensure<ResultsController>(gameObject());
  popups_ = Ensure<PopupsController>(gameObject());
  rk::Engine& engine = gameObject().engine();
  if (GameAssets::Loaded()) {
    const GameAssets& assets = GameContext::Of(*this).assets();
    popups_->tutorialGlidingTimeScale = assets.tuning.tutorialGlidingTimeScale;
    preRace_->userProgression = GameContext::Of(*this).Progression();
    // The screens; their files' sorting orders stack them (the pre-race panels over the HUD).
    preGameLayout_ = rk::BuildScreen(engine, assets.screens.preGame);
    hudLayout_ = rk::BuildScreen(engine, assets.screens.hud);
    resultsLayout_ = rk::BuildScreen(engine, assets.screens.results);
    tutorialsLayout_ = rk::BuildScreen(engine, assets.screens.tutorials);
    unlockLayout_ = rk::BuildScreen(engine, assets.screens.unlock);
    noticeLayout_ = rk::BuildScreen(engine, assets.screens.notice);
    preRace_->Bind(preGameLayout_, *hud_);
    popups_->Bind(tutorialsLayout_, unlockLayout_);
    hud_->Bind(hudLayout_);
    results_->Bind(resultsLayout_, *hud_);
  }
  // A second controller leaves the instance alone but follows the race all the same. Nothing is
  // ever taken off these lists: the next scene's game state and roster empty them.
  GameContext::Of(*this).OnGameStateChanged.Add(*this, [this](EGameState s) { OnGameStateChanged(s); });
  GameContext::Of(*this).OnGameStart.Add(*this, [this] { OnRaceStart(); });
  GameContext::Of(*this).OnOpponentKill.Add(*this, [this] {
    hud_->UpdateKillCount();
    if (hud_->kills) hud_->StartRoutine(hud_->StatsBop(hud_->kills));
  });
}

// ------------------------------------------------------------------------------ first frame

void UserInterfaceController::Start() {
  rk::Engine& engine = gameObject().engine();
  // A reload in the middle of a tutorial must not carry its slow motion into this race.
  engine.time().timeScale = 1.0f;
  engine.time().fixedDeltaTime = kDefaultPhysicsStep;
  hud_->UpdateKillCount();
  hud_->UpdateCoinCount();
  if (const GameState* state = GameContext::Of(*this).gameState.Get()) hud_->countdownDuration = state->preGameDelay + 1;
  if (CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && roster->playerCart)
    roster->playerCart->OnFinishGlideStart.Add(*this, [this](float t) { OnFinishGlideStart(t); });
}

// ------------------------------------------------------------------------------ frames

void UserInterfaceController::Update() {
  // Test key: forget every saved value. No save follows and what is loaded stays in memory. A
  // "b" typed into the name entry is a letter, not the key.
  rk::Engine& engine = gameObject().engine();
  if (DevKeys::enabled && engine.input().GetKeyDown(rk::Key::B)) {
    const rk::EventSystem* events = rk::EventSystem::Of(engine);
    const rk::InputField* name = preRace_->nameInput.Get();
    const bool typing = (name && name->isFocused()) || (events && events->selected());
    if (!typing) engine.prefs().DeleteAll();
  }
}

bool UserInterfaceController::RaceCovered() const {
  if (preRace_->settingsVisible()) return true;
  if (results_->postGame && results_->postGame->gameObject().activeInHierarchy()) return true;
  if (popups_->UnlockShowing()) return true;
  return gameObject().engine().sdk().overlayShowing();
}

// ------------------------------------------------------------------------------ screen flow

void UserInterfaceController::OnGameStateChanged(EGameState gameState) {
  HudController& hud = *hud_;
  switch (gameState) {
    case EGameState::PreGame:
      Show(preRace_->preGame, true);
      Show(hud.inGame, true);
      Show(results_->postGame, false);
      Show(hud.countdown, false);
      Show(hud.powerup, false);
      Show(popups_->controlsTutorial, false);
      if (hud.playerPosition) hud.playerPosition->gameObject().SetActive(false);
      Show(hud.playerPositionBacking, false);
      hud.FadeTrackProgress(false);
      break;
    case EGameState::InGame:
      if (hud.playerPosition) hud.playerPosition->gameObject().SetActive(true);
      Show(hud.playerPositionBacking, true);
      Show(hud.inGame, true);
      Show(preRace_->preGame, false);
      Show(results_->postGame, false);
      hud.FadeTrackProgress(true);
      break;
    case EGameState::EndGame: {
      // Each end schedules its own results (a revive and a second end schedule a second).
      const GameState* state = GameContext::Of(*this).gameState.Get();
      const float delay = state && state->postGameSuccess ? 3.0f : 1.0f;
      SuperInvoke(
          *this,
          [this] {
            const GameState* now = GameContext::Of(*this).gameState.Get();
            int place = -1;
            if (const CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && roster->playerCart) {
              const Cart* mine = roster->playerCart->cart.Get();
              const auto& karts = roster->activeCarts;
              const auto it = std::find_if(karts.begin(), karts.end(), [&](const rk::Ref<Cart>& c) { return c.Get() == mine; });
              if (it != karts.end()) place = static_cast<int>(it - karts.begin());
            }
            results_->PostGameEvaluation(now && now->postGameSuccess, place);
            Show(results_->postGame, true);
            Show(hud_->inGame, false);
          },
          delay);
      break;
    }
    case EGameState::PostGame: break;  // a won race announces EndGame next, which opens the results
  }
}

void UserInterfaceController::OnRaceStart() {
  hud_->StartRoutine(hud_->DoPreRoundCountdown());
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (!ui) return;
  ui->ToggleTutorial(true);
  const GameState* state = GameContext::Of(*this).gameState.Get();
  SuperInvoke(*this, [this] { if (UserInterfaceController* i = GameContext::Of(*this).userInterfaceController.Get()) i->ToggleTutorial(false); },
              static_cast<float>(state ? state->preGameDelay : 0));
}

void UserInterfaceController::OnFinishGlideStart(float) {
  if (gameObject().engine().prefs().GetInt("tutorialGlider", 0) != -1) popups_->StartRoutine(popups_->TutorialGliding());
  Show(hud_->flyingCoinPanel, true);
}

}  // namespace game
