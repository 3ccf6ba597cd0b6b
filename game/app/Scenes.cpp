#include "game/app/Scenes.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/app/Autoplay.h"
#include "game/presentation/camera/CameraRig.h"
#include "game/track/TrackObjectTemplates.h"
#include "game/app/GameAssets.h"
#include "game/racers/KartTemplates.h"
#include "game/race/LevelContent.h"
#include "game/presentation/PresentationTemplates.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/app/RaceSummary.h"
#include "game/race/ABTestManager.h"
#include "game/race/CartManager.h"
#include "game/racers/KartSpacing.h"
#include "game/race/GameState.h"
#include "game/presentation/camera/CameraController.h"
#include "game/audio/AudioManager.h"
#include "game/presentation/LightingManager.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

void BuildPreload(rk::Engine& engine) { engine.CreateObject("ABTestManager").AddComponent<ABTestManager>(); }

/// The karts the roster clones each race: the player's template and the opponents' template
/// (and, once it exists, the leader's crown). Wiring point for the racers' kart templates.
void GiveRosterItsKarts(rk::Engine& engine, CartManager& roster) {
  const RaceKartTemplates& karts = RaceKarts(engine, GameContext::Of(engine).assets());
  roster.playerTemplate = karts.player.root->GetComponent<PlayerCartController>();
  roster.opponentTemplate = karts.opponent.root->GetComponent<OpponentCartController>();
  BuildRacerPresentation(engine, roster, GameContext::Of(engine).assets().presentation);  // the crown and the markers
}

void BuildRace(rk::Engine& engine, const SceneOptions& options) {
  const GameAssets& assets = GameContext::Of(engine).assets();
  // Creation order is the set-up order: the game state first (it empties the lists the others
  // subscribe to), then the roster (it empties the knock-out list and must subscribe to PreGame
  // before the camera looks for the player's kart), then the level and what is placed on it,
  // then the interface, the camera, sound and lighting.
  GameState& state = engine.CreateObject("GameState").AddComponent<GameState>();
  state.userProgression = GameContext::Of(engine).Progression();
  static_cast<RaceRules&>(state) = assets.tuning.rules;

  CartManager& cartManager = engine.CreateObject("CartManager").AddComponent<CartManager>();
  cartManager.userProgression = GameContext::Of(engine).Progression();
  static_cast<RosterTuning&>(cartManager) = assets.roster;
  GiveRosterItsKarts(engine, cartManager);
  cartManager.gameObject().AddComponent<KartSpacing>().tuning = assets.kartBody.spacing;

  std::shared_ptr<LevelManager> levelManager = BuildLevelTemplates(engine, assets.levels);
  const LevelSetupObjects level = CreateLevelSetup(engine, levelManager, assets.levels.stagesPerLevel);
  // The track population: its templates and settings, before the controller wakes and fills the track.
  SetUpTrackPopulation(engine, level.racingUtilityController, assets.trackObjects);

  engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();

  (void)BuildCameraRig(engine, assets);

  engine.CreateObject("AudioManager").AddComponent<AudioManager>(assets.sounds);
  engine.haptics().SetPatterns(assets.haptics);  // what each kind of haptic feels like on the device

  rk::GameObject& sun = engine.CreateObject("Sun");
  rk::Light& light = sun.AddComponent<rk::Light>();
  LightingManager& lighting = engine.CreateObject("LightingManager").AddComponent<LightingManager>();
  lighting.levelManager = levelManager;
  lighting.directionalLight = light;
  lighting.directionalColor = assets.lighting.sunColor;
#ifdef __EMSCRIPTEN__
  // (Only where the page draws: a headless run has no renderer and gets none.)
  if (rk::Renderer* renderer = engine.GetSystem<rk::Renderer>())
    renderer->settings().maxScenePixels = assets.lighting.webScenePixels;
#endif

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
