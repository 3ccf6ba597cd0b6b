#pragma once
// Hand-made level sets for level-setup tests: straight tracks along +z, named templates, and a
// scene that lays them out through the same set-up objects the race scene uses.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/spline/SplinePath.h"
#include "game/race/LevelContent.h"
#include "game/race/Level.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/track/objects/LandingLane.h"
#include "game/track/objects/LandingPad.h"
#include "game/track/RacingUtilityController.h"

namespace game::test {

struct TestLevelDesign {
  int levelCount = 3;
  int padLayouts = 3;
  std::vector<rk::SplinePoint> track;  ///< empty: a straight 400-unit track along +z
  rk::Vec3 landingMark{0.0f, 0.0f, 100.0f};  ///< in the finish's frame
  float laneCircleRadius = 0.0f;
  bool alteredReversed = true;  ///< ABAlteredMapOrderSet is the default order reversed
};

/// Builds the templates: levels "Level_0".., lanes "Lane_0".., layouts "Pads_0"..
inline std::shared_ptr<LevelManager> MakeTestLevels(rk::Engine& engine, const TestLevelDesign& design) {
  auto manager = std::make_shared<LevelManager>();
  std::vector<rk::SplinePoint> points = design.track;
  if (points.empty())
    for (float z : {0.0f, 100.0f, 200.0f, 300.0f, 400.0f}) points.emplace_back(rk::Vec3(0.0f, 0.0f, z));
  for (int i = 0; i < design.levelCount; ++i) {
    const std::string n = std::to_string(i);
    rk::GameObject& level = engine.CreateTemplate("Level_" + n);
    rk::GameObject& track = engine.CreateTemplate("Track", &level.transform());
    rk::SplinePath& path = track.AddComponent<rk::SplinePath>();
    path.SetPoints(points);
    level.AddComponent<Level>().trackSpline = path;

    rk::GameObject& finish = engine.CreateTemplate("Finish_" + n);
    finish.transform().SetLocalPosition(rk::Vec3(0.0f, 1.0f, -5.0f));

    rk::GameObject& lane = engine.CreateTemplate("Lane_" + n);
    LandingLane& laneInfo = lane.AddComponent<LandingLane>();
    rk::GameObject& pads = engine.CreateTemplate("Pads", &lane.transform());
    pads.transform().SetLocalPosition(rk::Vec3(0.0f, -4.0f, 20.0f));
    laneInfo.landingPadParent = pads;
    rk::GameObject& mark = engine.CreateTemplate("Mark", &lane.transform());
    mark.transform().SetLocalPosition(design.landingMark);
    laneInfo.landingTarget = mark;
    laneInfo.landingCircleRadius = design.laneCircleRadius;

    PlayableLevel p;
    p.name = "level" + n;
    p.level = level;
    p.finish = finish;
    p.finishLane = lane;
    manager->DefaultLevelSet.levels.push_back(p);
  }
  manager->ABAlteredMapOrderSet.levels = manager->DefaultLevelSet.levels;
  if (design.alteredReversed)
    std::reverse(manager->ABAlteredMapOrderSet.levels.begin(), manager->ABAlteredMapOrderSet.levels.end());
  for (int k = 0; k < design.padLayouts; ++k) {
    rk::GameObject& layout = engine.CreateTemplate("Pads_" + std::to_string(k));
    layout.transform().SetLocalPosition(rk::Vec3(static_cast<float>(k), 0.0f, 3.0f));
    rk::GameObject& pad = engine.CreateTemplate("Pad", &layout.transform());
    pad.AddComponent<LandingPad>().multiplier = static_cast<float>(k + 2);
    manager->landingPads.emplace_back(layout);
  }
  return manager;
}

/// Registers "LevelTest": the level set-up objects over freshly made test levels. The last
/// manager built is kept in `*lastManager` when given.
inline void RegisterLevelTestScene(rk::Engine& engine, TestLevelDesign design, int stagesPerLevel,
                                   std::shared_ptr<LevelManager>* lastManager = nullptr) {
  engine.RegisterScene("LevelTest", [design, stagesPerLevel, lastManager](rk::Engine& e) {
    std::shared_ptr<LevelManager> manager = MakeTestLevels(e, design);
    if (lastManager) *lastManager = manager;
    (void)CreateLevelSetup(e, manager, stagesPerLevel);
  });
}

}  // namespace game::test
