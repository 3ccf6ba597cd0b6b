/*
 * Checks what the lighting writes for day and night races: skybox, fog and sun colour. Each test
 * gets a new engine and one level whose gradients differ clearly at their ends, so a sampled
 * colour tells which end was used. The lighting is driven either by raising OnPreGame, where the
 * level number decides, or by calling UpdateLighting with 0 for day and 1 for night.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/LightingManager.h"
#include "../TheGame.h"

namespace game::test {
namespace {

class LightingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)engine.System<rk::Renderer>();  // the render settings the lighting writes
    // Cleared before the LightingManager is added, since a later clear could drop its handler and
    // Raise would then light nothing.
    TheGame().OnPreGame.Clear();
    manager = std::make_shared<LevelManager>();
    PlayableLevel level;
    level.skyboxDay = std::make_shared<rk::Material>();
    level.skyboxNight = std::make_shared<rk::Material>();
    level.clearColor = {0.1f, 0.2f, 0.3f, 1.0f};
    // The list holds a copy, so later changes go through levels[0], as the fog colour below and
    // level() do.
    manager->activeLevelSet.levels.push_back(level);
    TheGame().activeLevelIndex = 0;
    rk::GameObject& cam = engine.CreateObject("Main Camera");
    cam.AddComponent<rk::Camera>();
    cam.AddComponent<CameraController>();
    sun = &engine.CreateObject("Sun").AddComponent<rk::Light>();
    lighting = &engine.CreateObject("Lighting").AddComponent<LightingManager>();
    lighting->levelManager = manager;
    lighting->directionalLight = sun;
    // White to blue: red falls from 1 by day to 0 by night, so that channel tells the ends apart.
    lighting->directionalColor = rk::Gradient::TwoColor({1, 1, 1, 1}, {0, 0, 1, 1});
    manager->activeLevelSet.levels[0].fogColor = rk::Gradient::TwoColor({0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.3f, 1});
  }
  PlayableLevel& level() { return manager->activeLevelSet.levels[0]; }
  rk::RenderSettings& settings() { return engine.System<rk::Renderer>().settings(); }

  rk::Engine engine;
  std::shared_ptr<LevelManager> manager;
  rk::Light* sun = nullptr;
  LightingManager* lighting = nullptr;
};

TEST_F(LightingTest, EveryLevelNumberLeavingOneByThreeIsANightRace) {
  struct Row {
    int level;
    bool night;
  };
  // Night falls on 1, 4 and 7. All rows use one scene, so day must also fully replace a night
  // before it, as from 1 to 2.
  for (const Row& r : {Row{0, false}, Row{1, true}, Row{2, false}, Row{3, false}, Row{4, true}, Row{5, false}, Row{7, true}}) {
    TheGame().level = r.level;
    TheGame().OnPreGame.Raise();
    EXPECT_EQ(settings().skybox, r.night ? level().skyboxNight : level().skyboxDay) << "level " << r.level;
    EXPECT_NEAR(settings().fogColor.b, r.night ? 0.3f : 0.9f, 1e-5f) << "level " << r.level;
    EXPECT_NEAR(sun->color.r, r.night ? 0.0f : 1.0f, 1e-5f);
    // 50 degrees of elevation by day, 410 (the same direction) by night.
    EXPECT_NEAR(sun->transform().forward().y, -std::sin(50.0f * rk::kDeg2Rad), 1e-4f);
  }
  // SetUp does not reset this number, so it is put back here for later users of TheGame().
  TheGame().level = 0;
}

TEST_F(LightingTest, NoSkyboxShowsTheClearColourAndFogStillFollowsTheGradient) {
  level().useSkybox = false;
  // At 1 the fog's red is 0.1, not the 0.9 of the day end, so the gradient is sampled even without
  // a skybox.
  lighting->UpdateLighting(1.0f);
  const rk::Camera& cam = *TheGame().camera;
  EXPECT_EQ(cam.clearFlags, rk::Camera::ClearFlags::SolidColor);
  EXPECT_EQ(cam.backgroundColor, level().clearColor);
  EXPECT_NEAR(settings().fogColor.r, 0.1f, 1e-5f);
}

TEST_F(LightingTest, FogCanBeOffWhileItsColourIsStillSet) {
  level().fogEnabled = false;
  lighting->UpdateLighting(0.0f);
  EXPECT_FALSE(settings().fog);
  EXPECT_NEAR(settings().fogColor.r, 0.9f, 1e-5f);
  // The flag is read at each update, so switching it back takes effect on the next call.
  level().fogEnabled = true;
  lighting->UpdateLighting(0.0f);
  EXPECT_TRUE(settings().fog);
}

TEST_F(LightingTest, WithoutASunOnlySkyAndFogChange) {
  // Only the manager's reference goes; the light itself stays, so its colour can still be
  // compared.
  lighting->directionalLight = nullptr;
  const rk::Color before = sun->color;
  lighting->UpdateLighting(1.0f);
  EXPECT_EQ(sun->color, before);
  EXPECT_EQ(settings().skybox, level().skyboxNight);
}

}  // namespace
}  // namespace game::test
