#include "game/app/App.h"

#include <cstdio>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Data.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebApp.h"
#else
#include "engine/platform/SdlApp.h"
#endif
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"
#include "engine/core/Engine.h"
#include "engine/platform/HeadlessLoop.h"
#include "engine/platform/Signals.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/app/RaceSummary.h"
#include "game/app/Scenes.h"
#include "game/app/ShotMoments.h"
#include "game/dev/DevKeys.h"
#include "game/core/GameConstant.h"
#include "game/race/GameState.h"
#include "game/core/GameContext.h"

namespace game {

namespace {
void ReportState(rk::Engine& engine) {
  std::fprintf(stderr, "scene %s, state %s, level %d, coins %.0f\n", engine.activeScene().c_str(),
              ToString(GameContext::Of(engine).currentGameState), GameContext::Of(engine).level, GameContext::Of(engine).coins);
}
}  // namespace

namespace {
/// A run whose progress did not reach lasting storage ends with status 1, saying so last.
int Finish(rk::Engine& engine, int status) {
  const auto& error = engine.prefs().saveError();
  if (!error) return status;
  std::fprintf(stderr, "ramkart: progress was not saved: %s\n", error->c_str());
  return status == 0 ? 1 : status;
}

int Run(const CommandLine& cl, [[maybe_unused]] const MakeDevPanels& devPanels) {
  if (!cl.assetDir.empty()) rk::AssetDir() = cl.assetDir;
  try {
    GameAssets::Load(rk::AssetDir());
  } catch (const rk::DataError& e) {
    std::fprintf(stderr, "ramkart: bad game data: %s\n", e.what());
    return 1;
  }
  if (rk::StopRequested()) return 0;  // stopped while loading: nothing to save yet

  const std::filesystem::path dataDir = cl.dataDir.empty() ? DefaultDataDir() : cl.dataDir;
  std::error_code ec;
  // --level starts afresh: only in a folder that holds nothing yet, so no save is ever replaced.
  if (cl.level && std::filesystem::exists(dataDir, ec) && !std::filesystem::is_empty(dataDir, ec)) {
    std::fprintf(stderr, "ramkart: --level starts a fresh data folder, but %s is not empty; give a new or empty folder\n",
                 dataDir.c_str());
    return 2;
  }
  // A folder that cannot be made is no reason not to play: the progress stays in memory, every
  // save tries again, and the player and the exit status are told.
  std::filesystem::create_directories(dataDir, ec);
  if (ec)
    std::fprintf(stderr, "ramkart: cannot create the data folder %s: %s; progress stays in memory until it can be saved\n",
                 dataDir.c_str(), ec.message().c_str());

  auto ownedEngine = std::make_unique<rk::Engine>();  // the browser's loop takes it over
  rk::Engine& engine = *ownedEngine;
  if (cl.seed) engine.random().Seed(*cl.seed);
  engine.SetPrefs(std::make_unique<rk::PreferenceStore>(dataDir / "prefs.json"));
#ifdef __EMSCRIPTEN__
  engine.prefs().onSaved = [] { rk::WebApp::SyncStorage(); };  // into the browser's lasting storage
#endif
  // A save that is there but cannot be read is never run over: the player's progress may be in it.
  if (const auto& error = engine.prefs().readError()) {
    std::fprintf(stderr, "ramkart: cannot read the save file %s (%s); leaving it untouched\n",
                 engine.prefs().file().c_str(), error->c_str());
    return 1;
  }
  GameState::CheckSavedProgress(engine.prefs(), GameContext::Of(engine).Progression().get());
  auto sdk = std::make_unique<rk::LocalPublisherSdk>(engine, rk::LocalPublisherSdk::Options{cl.cohort, cl.ads, dataDir});
  if (const auto& error = sdk->readError()) {
    std::fprintf(stderr, "ramkart: cannot read %s (%s); leaving it untouched\n", (dataDir / "sdk.json").c_str(),
                 error->c_str());
    return 1;
  }
  if (cl.level) engine.prefs().SetInt(GameConstant::levelSaved, *cl.level);
  // Saved once now: a folder that cannot be written is found (and the player told) before the
  // first race rather than after it.
  (void)engine.prefs().Save();
  rk::LocalPublisherSdk& localSdk = *sdk;
  engine.SetSdk(std::move(sdk));
  DevKeys::enabled = cl.dev;
  // Services, in the order their frame hooks run; the renderer comes before anything drawn over it.
  engine.AddSystem<rk::PhysicsWorld>();
  try {
    rk::LoadPhysicsSettings(engine, rk::AssetDir() / "physics.json");
  } catch (const rk::DataError& e) {
    std::fprintf(stderr, "ramkart: bad game data: %s\n", e.what());
    return 1;
  }
  (void)engine.System<rk::Renderer>();
  engine.AddSystem<rk::TweenSystem>();
  engine.AddSystem<rk::EventSystem>();
  engine.AddSystem<rk::UiRenderer>();
  // Offscreen runs are for pictures: like headless runs they leave the sound device alone.
  engine.AddSystem<rk::AudioSystem>(!cl.app.headless && !cl.app.offscreen);

  // With a screen, adverts show as overlays; headless they resolve at once.
  if (!cl.app.headless) {
    rk::AdOverlaySettings adSettings;
    try {
      adSettings = rk::AdOverlaySettings::FromData(rk::DataFile::Load(rk::AssetDir() / "ui" / "ads.json").root());
    } catch (const rk::DataError& e) {
      std::fprintf(stderr, "ramkart: bad game data: %s\n", e.what());
      return 1;
    }
    localSdk.SetPresenter(&engine.AddSystem<rk::AdOverlay>(adSettings));
  }

  // Race summaries go to standard output, alone there, so a balancing script can read them.
  // In the browser they go to its console, always: that is where a page's log is read.
#ifdef __EMSCRIPTEN__
  const bool printSummaries = true;
#else
  const bool printSummaries = cl.app.headless || cl.app.stats;
#endif
  engine.AddSystem<RaceLog>(RaceLog::Options{printSummaries, cl.races, stdout});
  RegisterScenes(engine, SceneOptions{cl.autoplay});
  engine.LoadSceneNow("Preload");
  if (rk::StopRequested()) {
    engine.prefs().Save();
    return Finish(engine, 0);
  }

  if (cl.app.headless) {
    const int status = rk::RunHeadless(engine, cl.app);
    if (cl.app.stats) ReportState(engine);
    return Finish(engine, status);
  }
#ifdef __EMSCRIPTEN__
  return rk::WebApp::Start(std::move(ownedEngine), cl.app);  // the frames run on after this returns
#else
  rk::AppOptions options = cl.app;
  if (!cl.shotAt.empty()) options.shotFrame = ShotTrigger(engine, cl.shotAt, cl.shotAfter);
  if (cl.inspector && devPanels) options.overlay = devPanels(engine);
  rk::SdlApp app;
  return Finish(engine, app.Run(engine, options));  // it prints why when it fails
#endif
}
}  // namespace

int RunGame(const CommandLine& cl, const MakeDevPanels& devPanels) {
  // Data is read at start-up and again whenever a scene is built (the race reads its sounds):
  // a bad file anywhere ends the run here with one line naming the file and the field.
  try {
    return Run(cl, devPanels);
  } catch (const rk::DataError& e) {
    std::fprintf(stderr, "ramkart: bad game data: %s\n", e.what());
    return 1;
  }
}

}  // namespace game
