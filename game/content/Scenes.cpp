#include "game/content/Scenes.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "game/progression/AudioManager.h"
#include "game/content/GameAssets.h"
#include "game/core/ABTestManager.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

namespace {

void BuildPreload(rk::Engine& engine) { engine.CreateObject("ABTestManager").AddComponent<ABTestManager>(); }

void BuildRace(rk::Engine& engine) {
  const GameAssets& assets = GameAssets::Get();
  // Creation order matters: the game state empties the lists the others subscribe to.
  GameState& state = engine.CreateObject("GameState").AddComponent<GameState>();
  state.userProgression = assets.userProgression;
  state.preGameDelay = assets.tuning.preGameDelay;
  state.rewardedVideoCoinMultiplier = assets.tuning.rewardedVideoCoinMultiplier;
  state.opponentKillCoinAmount = assets.tuning.opponentKillCoinAmount;
  engine.CreateObject("CartManager").AddComponent<CartManager>();
  engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();
  engine.CreateObject("AudioManager").AddComponent<AudioManager>(rk::AssetDir() / "sounds.json");
}

}  // namespace

void RegisterScenes(rk::Engine& engine) {
  engine.RegisterScene("Preload", BuildPreload);
  engine.RegisterScene("Main_Small", BuildRace);
}

}  // namespace game
