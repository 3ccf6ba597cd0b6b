/*
 * Drives a race from the menu to its result and keeps level, coins and settings in step with the
 * preference store. Awake empties the game-wide callback lists, Start loads the progress,
 * subscribes OnRaceStart and enters PreGame. StartGame then raises OnGameStart, which leads
 * through OnRaceStart to InGame. Changes of state go through SetGameState, and the lists live in
 * GameContext because they outlast this component.
 */
#include "game/race/GameState.h"

#include <limits>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/race/ABTestManager.h"
#include "game/race/CartManager.h"
#include "game/core/GameConstant.h"
#include "game/core/SuperInvoke.h"
#include "game/progression/UserProgression.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

void GameState::Awake() {
  (void)GameContext::Of(*this).CohortManager();  // sends the app to "Preload" when the cohort is not known yet
  GameContext& game = GameContext::Of(*this);
  ClaimInstance(game.gameState);
  // The lists survive a scene reload, so listeners of the previous race would still be called if
  // they stayed. Clearing belongs in Awake: Start already adds to OnGameStart.
  game.OnGameStateChanged.Clear();
  game.OnPreGame.Clear();
  game.OnInGame.Clear();
  game.OnGameEnd.Clear();
  game.OnPostGame.Clear();
  game.OnGameStart.Clear();
}

void GameState::Start() {
  rk::Engine& engine = gameObject().engine();
  engine.time().targetFrameRate = 60;
  engine.time().vSyncCount = 0;

  if (ABTestManager* ab = GameContext::Of(*this).CohortManager(); ab && ab->ReducedAdFrequency()) {
    engine.sdk().SetInterstitialConditions(rk::InterstitialConditions{30.0f, 60.0f, 3, 30.0f});
  }

  // The adverts wait a moment, so StartupAdverts checks the state again in case the race has begun
  // by then.
  SuperInvoke(*this, [this] { StartupAdverts(); }, 0.05f);

  const rk::PreferenceStore& prefs = engine.prefs();
  GameContext& game = GameContext::Of(*this);
  // Saved values are loaded before PreGame is raised at the end, so its listeners read this
  // player's level, coins and settings.
  game.level = prefs.GetInt(GameConstant::levelSaved, 0);
  game.coins = prefs.GetDouble("coins", 0.0);
  hapticsEnabled = prefs.GetInt("haptics", 1) == 1;
  soundEnabled = prefs.GetInt("sound", 1) == 1;
  if (userProgression) userProgression->LoadStages(prefs);

  game.OnGameStart.Add(*this, [this] { OnRaceStart(); });
  SetGameState(game, EGameState::PreGame);
}

void GameState::StartupAdverts() {
  rk::PublisherSdk& sdk = gameObject().engine().sdk();
  sdk.ShowBanner();
  if (GameContext::Of(*this).currentGameState != EGameState::InGame) {
    sdk.ShowCrossPromo();
    sdk.ShowConsentBanner();
  }
}

void GameState::OnRaceStart() {
  rk::PublisherSdk& sdk = gameObject().engine().sdk();
  sdk.HideCrossPromo();
  GameContext& game = GameContext::Of(*this);
  sdk.SendGameStarted(std::to_string(game.level));
  SetGameState(game, EGameState::InGame);
}

EGameState GameState::SetGameState(GameContext& game, EGameState gameState) {
  rk::CallbackList<>* list = nullptr;
  switch (gameState) {
    case EGameState::PreGame: list = &game.OnPreGame; break;
    case EGameState::InGame: list = &game.OnInGame; break;
    case EGameState::PostGame: list = &game.OnPostGame; break;
    case EGameState::EndGame:
      // The level is settled before the end-of-race lists are raised, so their listeners see the
      // new one.
      LevelProgressionEvaluation(game);
      if (game.gameState && game.gameState->postGameSuccess) SetGameState(game, EGameState::PostGame);
      list = &game.OnGameEnd;
      break;
  }
  // The state is stored before the lists run, so a listener that reads it gets the new value.
  game.currentGameState = gameState;
  if (list) list->Raise();
  game.OnGameStateChanged.Raise(game.currentGameState);
  return game.currentGameState;
}

void GameState::LevelProgressionEvaluation(GameContext& game) {
  rk::Engine& engine = game.engine;
  const bool success = game.gameState && game.gameState->postGameSuccess;
  // The highest level stays the highest: a win there must not wrap to a negative level.
  if (success && game.level < std::numeric_limits<int>::max()) {
    game.level += 1;
    engine.prefs().SetInt(GameConstant::levelSaved, game.level);
  }
  engine.prefs().Save();
  const CartManager* roster = game.cartManager.Get();
  // Without a roster the place is reported as 1.
  const float place = static_cast<float>(roster ? roster->playerFinishPlacing : 1);
  engine.sdk().SendGameFinished(success, place, std::to_string(game.level), {});
}

void GameState::StartGame() {
  GameContext& game = GameContext::Of(*this);
  if (!game.OnGameStart.Empty()) game.OnGameStart.Raise();
}

float GameState::CoinFactor() const {
  return userProgression ? userProgression->GetUpgradeValue(UpgradeType::Coins, false) : 1.0f;
}

double GameState::AddCoins(double amount, bool applyMultiplier) {
  // Pass false for an amount that already holds the Coins upgrade, or it is multiplied twice. A
  // negative amount is taken off the balance but leaves the round's total alone.
  if (applyMultiplier) amount *= static_cast<double>(CoinFactor());
  GameContext& game = GameContext::Of(*this);
  game.coins += amount;
  gameObject().engine().prefs().SetDouble("coins", game.coins);
  if (amount > 0.0) coinsCollectedThisRound += static_cast<float>(amount);
  return amount;
}

// The upgrade factor goes in here, which is why ApplyFlyingCoins adds the sum without it. With a
// factor of 1.5, 10 coins count as 15.
void GameState::AddToFlyingCoins(float amount) { flyingCoinsCollected += amount * CoinFactor(); }

void GameState::ApplyFlyingCoinsMultiplier(float multiplier) { flyingCoinsCollected *= multiplier; }

void GameState::ApplyFlyingCoins() { AddCoins(flyingCoinsCollected, false); }

void GameState::BuyUpgrade(bool deductMoney) {
  const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (!userProgression || !ui) return;
  userProgression->BuyUpgrade(ui->preRace().selectedUpgrade, deductMoney);
}

// Without a progression only coins and level are checked, since the stage limits come from its
// upgrade table.
void GameState::CheckSavedProgress(rk::PreferenceStore& prefs, const UserProgression* progression) {
  prefs.ClampDouble("coins", 0.0, std::numeric_limits<double>::max());
  prefs.ClampInt(GameConstant::levelSaved, 0, std::numeric_limits<int>::max());
  if (progression)
    for (const auto& [type, definition] : progression->upgrades)
      prefs.ClampInt(UpgradeStageKey(type), 0, definition.stages);
}

void GameState::LoadLevel() {
  rk::Engine& engine = gameObject().engine();
  const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  // The advert's callback holds the engine and a copy of the name, not this component, so it does
  // not depend on the component still being there.
  const std::string scene = mainSceneName;
  // A player who watched the rewarded video goes straight on, without the interstitial.
  if (ui && ui->results().rewardedVideoCoinMultiplierWatched) {
    engine.LoadScene(scene);
    return;
  }
  engine.sdk().HideBanner();
  engine.sdk().ShowInterstitial([&engine, scene] { engine.LoadScene(scene); }, false, "");
}

}  // namespace game
