#pragma once
// A race scene for population tests: the level set-up over a straight test track (400 units
// along +z, with its road built so grounding rays hit it) and a racing-utility controller with
// one small template a kind, each named after its kind.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "../GameFixture.h"
#include "../LevelFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/race/GameState.h"
#include "game/track/ObjectUtilityDatas.h"
#include "game/track/RacingUtility.h"
#include "game/track/RacingUtilityController.h"

namespace game::test {

using Kind = GameConstant::UtilityObject::ObjectEnum;

struct PopulationSetup {
  TestLevelDesign design;
  int utilityCount = 20;
  int jumpPadCount = 2;
  float jumpPadTrackPosition = 0.8f;
  float latitude = 0.0f;
  rk::Vec2 percentRemap{0.0f, 1.0f};
  float coinSpacing = 4.0f;
  /// Records in the order the population visits them; each gets one template "T_<kind>".
  std::vector<ObjectData> records;
  /// Runs on the controller before it wakes, after the set-up above.
  std::function<void(rk::Engine&, RacingUtilityController&)> tweak;
};

inline ObjectData Record(Kind kind, int unlockLevel, float distribution, bool custom = false) {
  ObjectData d;
  d.name = ObjectEnumName(kind);
  d.objectLinked = kind;
  d.UnlockLevel = unlockLevel;
  d.utilityDistribution = distribution;
  d.customInstantiate = custom;
  return d;
}

/// A placeable object named `name` with a RacingUtility; a coin row (three children at local
/// x 1.5, y 0.5) for Coins.
inline rk::GameObject& TestTemplate(rk::Engine& e, const std::string& name, bool coinRow) {
  rk::GameObject& t = e.CreateTemplate(name);
  RacingUtility& u = t.AddComponent<RacingUtility>();
  if (coinRow) {
    u.positioning = false;
    for (int k = 0; k < 3; ++k) {
      rk::GameObject& coin = e.CreateTemplate("Coin", &t.transform());
      coin.transform().SetLocalPosition(rk::Vec3(1.5f, 0.5f, 3.0f * static_cast<float>(k)));
    }
  }
  return t;
}

inline void RegisterPopulationScene(rk::Engine& engine, PopulationSetup setup) {
  engine.RegisterScene("PopulationTest", [setup](rk::Engine& e) {
    e.CreateObject("GameState").AddComponent<GameState>();  // first: it empties the lists the controller joins
    std::shared_ptr<LevelManager> manager = MakeTestLevels(e, setup.design);
    for (const PlayableLevel& level : manager->DefaultLevelSet.levels) {
      rk::Transform* track = level.level->transform().Find("Track");
      track->gameObject().AddComponent<rk::TrackMeshGenerator>().roadLayer = e.layers().NameToLayer("Track");
    }
    const LevelSetupObjects objects = CreateLevelSetup(e, manager, 5);
    RacingUtilityController& u = objects.racingUtilityController;
    auto datas = std::make_shared<ObjectUtilityDatas>();
    for (ObjectData d : setup.records) {
      auto group = std::make_shared<ObjectGroupScriptable>();
      group->templates.emplace_back(
          TestTemplate(e, std::string("T_") + ObjectEnumName(d.objectLinked), d.objectLinked == Kind::Coins));
      d.objectGroup = group;
      datas->objectDatas.push_back(d);
    }
    u.objectUtilityDatas = datas;
    u.utilityCount = setup.utilityCount;
    u.jumpPad = TestTemplate(e, "T_JumpPad", false);
    u.jumpPadCount = setup.jumpPadCount;
    u.jumpPadTrackPosition = setup.jumpPadTrackPosition;
    u.latitude = setup.latitude;
    u.percentRemap = setup.percentRemap;
    u.coinSpacing = setup.coinSpacing;
    if (setup.tweak) setup.tweak(e, u);
  });
}

/// The placed objects by name: the controller's children and the coin rows at the scene's root.
inline std::map<std::string, int> PlacedByName(rk::Engine& engine) {
  std::map<std::string, int> counts;
  for (RacingUtility* u : engine.FindObjectsOfType<RacingUtility>()) ++counts[u->gameObject().name];
  return counts;
}

}  // namespace game::test
