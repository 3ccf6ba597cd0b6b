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

namespace game {

void GameState::Awake() {
  (void)ABTestManager::Instance();  // sends the app to "Preload" when the cohort is not known yet
  ClaimInstance();
  OnGameStateChanged.Clear();
  OnPreGame.Clear();
  OnInGame.Clear();
  OnGameEnd.Clear();
  OnPostGame.Clear();
  OnGameStart.Clear();
}

void GameState::Start() {
  rk::Engine& engine = gameObject().engine();
  engine.time().targetFrameRate = 60;
  engine.time().vSyncCount = 0;

  if (ABTestManager* ab = ABTestManager::Instance(); ab && ab->ReducedAdFrequency()) {
    engine.sdk().SetInterstitialConditions(rk::InterstitialConditions{30.0f, 60.0f, 3, 30.0f});
  }

  SuperInvoke(*this, [this] { StartupAdverts(); }, 0.05f);

  const rk::PreferenceStore& prefs = engine.prefs();
  level = prefs.GetInt(GameConstant::levelSaved, 0);
  coins = prefs.GetDouble("coins", 0.0);
  hapticsEnabled = prefs.GetInt("haptics", 1) == 1;
  soundEnabled = prefs.GetInt("sound", 1) == 1;
  if (userProgression) userProgression->LoadStages(prefs);

  OnGameStart.Add(*this, [this] { OnRaceStart(); });
  SetGameState(EGameState::PreGame);
}

void GameState::StartupAdverts() {
  rk::PublisherSdk& sdk = gameObject().engine().sdk();
  sdk.ShowBanner();
  if (currentGameState != EGameState::InGame) {
    sdk.ShowCrossPromo();
    sdk.ShowConsentBanner();
  }
}

void GameState::OnRaceStart() {
  rk::PublisherSdk& sdk = gameObject().engine().sdk();
  sdk.HideCrossPromo();
  sdk.SendGameStarted(std::to_string(level));
  SetGameState(EGameState::InGame);
}

EGameState GameState::SetGameState(EGameState gameState) {
  rk::CallbackList<>* list = nullptr;
  switch (gameState) {
    case EGameState::PreGame: list = &OnPreGame; break;
    case EGameState::InGame: list = &OnInGame; break;
    case EGameState::PostGame: list = &OnPostGame; break;
    case EGameState::EndGame:
      LevelProgressionEvaluation();
      if (Instance() && Instance()->postGameSuccess) SetGameState(EGameState::PostGame);
      list = &OnGameEnd;
      break;
  }
  currentGameState = gameState;
  if (list) list->Raise();
  OnGameStateChanged.Raise(currentGameState);
  return currentGameState;
}

void GameState::LevelProgressionEvaluation() {
  rk::Engine& engine = rk::Engine::Get();
  const bool success = Instance() && Instance()->postGameSuccess;
  // The highest level stays the highest: a win there must not wrap to a negative level.
  if (success && level < std::numeric_limits<int>::max()) {
    level += 1;
    engine.prefs().SetInt(GameConstant::levelSaved, level);
  }
  engine.prefs().Save();
  const CartManager* roster = CartManager::Instance();
  const float place = static_cast<float>(roster ? roster->playerFinishPlacing : 1);
  engine.sdk().SendGameFinished(success, place, std::to_string(level), {});
}

void GameState::StartGame() {
  if (!OnGameStart.Empty()) OnGameStart.Raise();
}

float GameState::CoinFactor() const {
  return userProgression ? userProgression->GetUpgradeValue(UpgradeType::Coins, false) : 1.0f;
}

double GameState::AddCoins(double amount, bool applyMultiplier) {
  if (applyMultiplier) amount *= static_cast<double>(CoinFactor());
  coins += amount;
  gameObject().engine().prefs().SetDouble("coins", coins);
  if (amount > 0.0) coinsCollectedThisRound += static_cast<float>(amount);
  return amount;
}

void GameState::AddToFlyingCoins(float amount) { flyingCoinsCollected += amount * CoinFactor(); }

void GameState::ApplyFlyingCoinsMultiplier(float multiplier) { flyingCoinsCollected *= multiplier; }

void GameState::ApplyFlyingCoins() { AddCoins(flyingCoinsCollected, false); }

void GameState::BuyUpgrade(bool deductMoney) {
  const UserInterfaceController* ui = UserInterfaceController::Instance();
  if (!userProgression || !ui) return;
  userProgression->BuyUpgrade(ui->preRace().selectedUpgrade, deductMoney);
}

void GameState::CheckSavedProgress(rk::PreferenceStore& prefs, const UserProgression* progression) {
  prefs.ClampDouble("coins", 0.0, std::numeric_limits<double>::max());
  prefs.ClampInt(GameConstant::levelSaved, 0, std::numeric_limits<int>::max());
  if (progression)
    for (const auto& [type, definition] : progression->upgrades)
      prefs.ClampInt(UpgradeStageKey(type), 0, definition.stages);
}

void GameState::LoadLevel() {
  rk::Engine& engine = gameObject().engine();
  const UserInterfaceController* ui = UserInterfaceController::Instance();
  const std::string scene = mainSceneName;
  if (ui && ui->results().rewardedVideoCoinMultiplierWatched) {
    engine.LoadScene(scene);
    return;
  }
  engine.sdk().HideBanner();
  engine.sdk().ShowInterstitial([scene] { rk::Engine::Get().LoadScene(scene); }, false, "");
}

}  // namespace game
