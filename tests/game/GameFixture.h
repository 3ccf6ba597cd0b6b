/*
 * Builds an engine with its services in the constructor, then drives it frame by frame for a test.
 * StartRace loads the first scene and steps frames until the race scene has a game state. Each
 * frame advances a fixed 1/60 s and the random seed is fixed at 1, so a test that needs another
 * sequence must seed again before StartRace.
 */
#pragma once
// A headless game in a test: engine, in-memory save, local publisher SDK and the real scenes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/app/Scenes.h"
#include "game/race/GameState.h"
#include "TheGame.h"

namespace game::test {

struct GameFixture {
  rk::Engine engine;
  rk::LocalPublisherSdk* sdk = nullptr;

  explicit GameFixture(std::optional<std::string> cohort = std::nullopt, rk::AdsMode ads = rk::AdsMode::Always) {
    engine.random().Seed(1);
    engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
    // The engine takes ownership of the SDK below; `sdk` is only a borrowed pointer, taken before
    // the move empties `local`.
    auto local = std::make_unique<rk::LocalPublisherSdk>(engine, rk::LocalPublisherSdk::Options{cohort, ads, {}});
    sdk = local.get();
    engine.SetSdk(std::move(local));
    if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
    engine.AddSystem<rk::PhysicsWorld>();
    rk::LoadPhysicsSettings(engine, std::filesystem::path(RAMKART_ASSET_DIR) / "physics.json");
    (void)engine.System<rk::Renderer>();
    RegisterScenes(engine);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }

  /// Runs from "Preload" until the race scene has entered PreGame.
  void StartRace() {
    engine.LoadSceneNow("Preload");
    // Gives up after ten frames, so a stuck load fails the asserts below instead of hanging. A
    // failed assert returns from StartRace only; the calling test carries on.
    for (int i = 0; i < 10 && !(engine.activeScene() == "Main_Small" && TheGame().gameState.Get()); ++i) Frames(1);
    ASSERT_EQ(engine.activeScene(), "Main_Small");
    ASSERT_NE(TheGame().gameState.Get(), nullptr);
    Frames(1);
  }

  rk::PreferenceStore& prefs() { return engine.prefs(); }
};

}  // namespace game::test
