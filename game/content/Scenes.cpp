#include "game/content/Scenes.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/content/Autoplay.h"
#include "game/content/CameraRig.h"
#include "game/content/TrackObjectTemplates.h"
#include "game/content/GameAssets.h"
#include "game/content/KartTemplates.h"
#include "game/content/LevelContent.h"
#include "game/content/PresentationTemplates.h"
#include "game/racers/OpponentCartController.h"
#include "game/racers/PlayerCartController.h"
#include "game/content/RaceSummary.h"
#include "game/core/ABTestManager.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"
#include "game/presentation/CameraController.h"
#include "game/progression/AudioManager.h"
#include "game/progression/LightingManager.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

namespace {

void BuildPreload(rk::Engine& engine) { engine.CreateObject("ABTestManager").AddComponent<ABTestManager>(); }

/// The karts the roster clones each race: the player's template and the opponents' template
/// (and, once it exists, the leader's crown). Wiring point for the racers' kart templates.
void GiveRosterItsKarts(rk::Engine& engine, CartManager& roster) {
  const RaceKartTemplates& karts = RaceKarts(engine, GameAssets::Get());
  roster.playerTemplate = karts.player.root->GetComponent<PlayerCartController>();
  roster.opponentTemplate = karts.opponent.root->GetComponent<OpponentCartController>();
  BuildRacerPresentation(engine, roster, GameAssets::Get().presentation);  // the crown and the markers
}

void BuildRace(rk::Engine& engine, const SceneOptions& options) {
  const GameAssets& assets = GameAssets::Get();
  // Creation order is the set-up order: the game state first (it empties the lists the others
  // subscribe to), then the roster (it empties the knock-out list and must subscribe to PreGame
  // before the camera looks for the player's kart), then the level and what is placed on it,
  // then the interface, the camera, sound and lighting.
  GameState& state = engine.CreateObject("GameState").AddComponent<GameState>();
  state.userProgression = assets.userProgression;
  state.preGameDelay = assets.tuning.preGameDelay;
  state.rewardedVideoCoinMultiplier = assets.tuning.rewardedVideoCoinMultiplier;
  state.opponentKillCoinAmount = assets.tuning.opponentKillCoinAmount;

  CartManager& cartManager = engine.CreateObject("CartManager").AddComponent<CartManager>();
  cartManager.userProgression = assets.userProgression;
  cartManager.defaultGravity = assets.roster.defaultGravity;
  cartManager.opponentCount = assets.roster.opponentCount;
  GiveRosterItsKarts(engine, cartManager);

  std::shared_ptr<LevelManager> levelManager = BuildLevelTemplates(engine, assets.levels);
  const LevelSetupObjects level = CreateLevelSetup(engine, levelManager, assets.levels.stagesPerLevel);
  // The track population: its templates and settings, before the controller wakes and fills the track.
  SetUpTrackPopulation(engine, level.racingUtilityController, assets.trackObjects);

  engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();

  (void)BuildCameraRig(engine, assets);

  engine.CreateObject("AudioManager").AddComponent<AudioManager>(rk::AssetDir() / "sounds.json");
  engine.haptics().SetPatterns(assets.haptics);  // what each kind of haptic feels like on the device

  rk::GameObject& sun = engine.CreateObject("Sun");
  rk::Light& light = sun.AddComponent<rk::Light>();
  LightingManager& lighting = engine.CreateObject("LightingManager").AddComponent<LightingManager>();
  lighting.levelManager = levelManager;
  lighting.directionalLight = light;
  lighting.directionalColor = assets.lighting.sunColor;

  // Run-level helpers, after every manager of the race.
  engine.CreateObject("RaceReporter").AddComponent<RaceReporter>();
  if (options.autoplay) engine.CreateObject("Autoplay").AddComponent<Autoplay>().tuning = assets.autoplay;
}

}  // namespace

void RegisterScenes(rk::Engine& engine, const SceneOptions& options) {
  engine.RegisterScene("Preload", BuildPreload);
  engine.RegisterScene("Main_Small", [options](rk::Engine& e) { BuildRace(e, options); });
}

}  // namespace game
