#include "game/content/Scenes.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/content/LevelContent.h"
#include "game/content/TrackObjectTemplates.h"
#include "game/progression/AudioManager.h"
#include "game/progression/LightingManager.h"
#include "game/content/CameraRig.h"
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
  std::shared_ptr<LevelManager> levelManager = BuildLevelTemplates(engine, assets.levels);
  const LevelSetupObjects level = CreateLevelSetup(engine, levelManager, assets.levels.stagesPerLevel);
  // The track population: its templates and settings, before the controller wakes and fills the track.
  SetUpTrackPopulation(engine, level.racingUtilityController, assets.trackObjects);
  engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();

  (void)BuildCameraRig(engine, assets);

  engine.CreateObject("AudioManager").AddComponent<AudioManager>(rk::AssetDir() / "sounds.json");

  rk::GameObject& sun = engine.CreateObject("Sun");
  rk::Light& light = sun.AddComponent<rk::Light>();
  LightingManager& lighting = engine.CreateObject("LightingManager").AddComponent<LightingManager>();
  lighting.levelManager = levelManager;
  lighting.directionalLight = light;
  lighting.directionalColor = assets.lighting.sunColor;
  lighting.fogColor = assets.lighting.fogColor;
}

}  // namespace

void RegisterScenes(rk::Engine& engine) {
  engine.RegisterScene("Preload", BuildPreload);
  engine.RegisterScene("Main_Small", BuildRace);
}

}  // namespace game
