#pragma once
// The race's state machine, the player's saved progress and settings, and the advert and
// analytics calls made around a race.
#include <memory>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

namespace rk {
class PreferenceStore;
}

namespace game {

class UserProgression;
class GameContext;

enum class EGameState { PreGame = 0, InGame = 1, EndGame = 2, PostGame = 3 };

/// "PreGame", "InGame", "EndGame", "PostGame", or "?" for a value outside them.
[[nodiscard]] constexpr const char* ToString(EGameState s) {
  switch (s) {
    case EGameState::PreGame: return "PreGame";
    case EGameState::InGame: return "InGame";
    case EGameState::EndGame: return "EndGame";
    case EGameState::PostGame: return "PostGame";
  }
  return "?";
}

/// The race's rules from assets/game.json, held by the game state as its own.
struct RaceRules {
  int preGameDelay = 2;  ///< seconds from the start control to the karts' release
  int rewardedVideoCoinMultiplier = 3;
  int opponentKillCoinAmount = 10;
  void Visit(rk::FieldVisitor& v) {
    v.Field("preGameDelay", preGameDelay, {0.0f, 10.0f});
    v.Field("rewardedVideoCoinMultiplier", rewardedVideoCoinMultiplier, {1.0f, 100.0f});
    v.Field("opponentKillCoinAmount", opponentKillCoinAmount, {0.0f, 100000.0f});
  }
};

class GameState : public rk::Component, public SceneSingleton<GameState>, public RaceRules {
  RK_COMPONENT(GameState)
 public:
  // What survives the reload of the race scene (currentGameState, level, coins and the lists
  // OnGameStateChanged, OnPreGame, OnInGame, OnGameEnd, OnPostGame, OnGameStart) is the game's:
  // see GameContext.

  // Authored on the scene object.
  std::shared_ptr<UserProgression> userProgression;
  bool postGameSuccess = false;  ///< the player's kart has landed; never reset within a race
  rk::CallbackList<> OnCartUpgradePurchased;
  void Visit(rk::FieldVisitor& v) override {
    v("OnCartUpgradePurchased", OnCartUpgradePurchased);
    RaceRules::Visit(v);
  }
  bool hapticsEnabled = true;
  bool soundEnabled = true;
  float coinsCollectedThisRound = 0.0f;
  float flyingCoinsCollected = 0.0f;

  /// Changes the game's state, raising the new state's list and then OnGameStateChanged.
  static EGameState SetGameState(GameContext& game, EGameState gameState);
  void StartGame();
  double AddCoins(double amount, bool applyMultiplier);
  void AddToFlyingCoins(float amount);
  void ApplyFlyingCoinsMultiplier(float multiplier);
  void ApplyFlyingCoins();
  void BuyUpgrade(bool deductMoney);
  static void LevelProgressionEvaluation(GameContext& game);
  void LoadLevel();
  /// Brings the saved progress into range once it is loaded: coins finite and at least 0, the
  /// level at least 0, each upgrade stage within its table. Each value put right is named in
  /// one line and the file as loaded kept aside (rk::PreferenceStore::ClampInt).
  static void CheckSavedProgress(rk::PreferenceStore& prefs, const UserProgression* progression);

  void Awake() override;
  void Start() override;

 private:
  [[nodiscard]] float CoinFactor() const;
  void StartupAdverts();
  void OnRaceStart();

  std::string mainSceneName = "Main_Small";
};

}  // namespace game
