#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "../GameFixture.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/race/LevelContent.h"
#include "game/race/LevelData.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/race/Planet.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/track/objects/FinishJumpTrigger.h"
#include "game/track/objects/LandingLane.h"
#include "game/track/objects/LandingPad.h"
#include "game/track/RacingUtilityController.h"
#include "../TheGame.h"

namespace game::test {
namespace {

const LevelCatalogue& Catalogue() {
  static const LevelCatalogue c = LevelCatalogue::Load(RAMKART_ASSET_DIR);
  return c;
}

/// Smallest turning radius of the road in the ground plane, measured over 10-unit chords.
float TightestRadius(const rk::Spline& s) {
  const float length = s.length();
  float tightest = 1e9f;
  for (float d = 5.0f; d + 5.0f < length; d += 1.0f) {
    const rk::Vec3 a = s.EvaluatePosition(s.DistanceToPercent(d - 5.0f));
    const rk::Vec3 b = s.EvaluatePosition(s.DistanceToPercent(d));
    const rk::Vec3 c = s.EvaluatePosition(s.DistanceToPercent(d + 5.0f));
    const rk::Vec2 u = glm::normalize(rk::Vec2(b.x - a.x, b.z - a.z)), v = glm::normalize(rk::Vec2(c.x - b.x, c.z - b.z));
    const float turn = std::acos(std::clamp(glm::dot(u, v), -1.0f, 1.0f));
    if (turn > 1e-5f) tightest = std::min(tightest, 5.0f / turn);
  }
  return tightest;
}

TEST(LevelContent, AuthoredLevelsKeepToTheDesignRules) {
  const LevelCatalogue& c = Catalogue();
  ASSERT_GE(c.levels.size(), 3u);
  EXPECT_NE(c.defaultLevelSet, c.alteredLevelSet);
  // Both sets hold every authored level once, so every order shows the player every track.
  std::set<std::string> names;
  for (const LevelData& l : c.levels) names.insert(l.name);
  EXPECT_GE(names.size(), 8u);
  for (const auto* set : {&c.defaultLevelSet, &c.alteredLevelSet}) {
    EXPECT_EQ(std::set<std::string>(set->begin(), set->end()), names);
    EXPECT_EQ(set->size(), names.size());
  }
  bool someWithoutGliding = false;
  for (const LevelData& l : c.levels) {
    someWithoutGliding |= !l.supportsGliding;
    const rk::Spline spline(l.track.points);
    EXPECT_GE(spline.length(), 1100.0f) << l.name;
    EXPECT_LE(spline.length(), 1600.0f) << l.name;
    EXPECT_GE(TightestRadius(spline), 40.0f) << l.name;
    // The finish glide is flown down the world's forward axis: the road must end facing about
    // that way, or the kart glides off past every ground.
    const rk::Vec3 end = spline.EvaluatePosition(1.0), before = spline.EvaluatePosition(spline.DistanceToPercent(spline.length() - 10.0f));
    EXPECT_LE(std::abs(std::atan2(end.x - before.x, end.z - before.z)) * rk::kRad2Deg, 50.0f) << l.name;
    EXPECT_FLOAT_EQ(l.track.roadWidth, 10.0f) << l.name;
    for (const rk::SplinePoint& p : l.track.points) EXPECT_LE(std::abs(p.position.y - l.track.points[0].position.y), 15.0f) << l.name;
    const float toTarget = glm::length(l.finishLane.landingTarget);
    EXPECT_GE(toTarget, 60.0f) << l.name;
    EXPECT_LE(toTarget, 90.0f) << l.name;
    // Every pad of every layout lies on this lane's landing ground.
    const FinishLaneData& f = l.finishLane;
    for (const LandingPadLayoutData& layout : c.landingPads)
      for (const LandingPadData& pad : layout.pads) {
        const rk::Vec3 at = f.padAnchor + pad.position;
        EXPECT_LE(std::abs(at.x) + pad.radius, f.landingWidth * 0.5f) << l.name << " / " << layout.name;
        EXPECT_GE(at.z - pad.radius, f.landingStart) << l.name << " / " << layout.name;
        EXPECT_LE(at.z + pad.radius, f.landingStart + f.landingLength) << l.name << " / " << layout.name;
        EXPECT_NEAR(at.y, f.landingY, 1e-4f) << l.name << " / " << layout.name;
      }
  }
  EXPECT_TRUE(someWithoutGliding);
  ASSERT_GE(c.landingPads.size(), 3u);
  std::set<float> multipliers;
  for (const LandingPadLayoutData& layout : c.landingPads)
    for (const LandingPadData& pad : layout.pads) multipliers.insert(pad.multiplier);
  EXPECT_TRUE(multipliers.contains(1.5f) && multipliers.contains(20.0f));
}

rk::GameObject* HitObject(const rk::Vec3& above, rk::LayerMask mask) {
  rk::RaycastHit hit;
  if (!rk::Physics::Raycast(above, rk::Vec::Down, rk::Physics::kInfinity, hit, mask)) return nullptr;
  return hit.gameObject();
}

// Every level of the default set, laid out in a scene with physics as a race lays it out: the
// road is generated and drawn, and the finish lane answers the landing rays as the landing
// expects.
TEST(LevelContent, EveryAuthoredLevelBuildsAndItsFinishLaneAnswersTheLandingRays) {
  const LevelCatalogue& c = Catalogue();
  for (std::size_t i = 0; i < c.defaultLevelSet.size(); ++i) {
    const std::string& name = c.defaultLevelSet[i];
    GameFixture f;
    f.StartRace();
    rk::LoadPhysicsSettings(f.engine, std::string(RAMKART_ASSET_DIR) + "/physics.json");
    f.prefs().SetInt("level", static_cast<int>(i) * c.stagesPerLevel);
    f.engine.RegisterScene("LevelBuild", [&c](rk::Engine& e) {
      (void)CreateLevelSetup(e, BuildLevelTemplates(e, c), c.stagesPerLevel);
    });
    f.engine.LoadSceneNow("LevelBuild");
    f.Frames(2);

    const LevelController& level = *TheGame().levelController.Get();
    const PlayableLevel& record = level.activeLevel();
    ASSERT_EQ(record.name, name);
    ASSERT_TRUE(record.skyboxDay && record.skyboxNight) << name;
    EXPECT_EQ(record.skyboxDay->shading, rk::Shading::Sky) << name;

    // The road: generated, drawn with vertex colours, and solid on the track layer.
    const rk::TrackMeshGenerator* generator = level.levelInstance->GetComponentInChildren<rk::TrackMeshGenerator>();
    ASSERT_NE(generator, nullptr) << name;
    EXPECT_GE(generator->buildCount(), 1) << name;
    const rk::GameObject* road = generator->roadObject();
    ASSERT_NE(road, nullptr) << name;
    ASSERT_NE(road->GetComponent<rk::MeshRenderer>(), nullptr) << name;
    EXPECT_TRUE(road->GetComponent<rk::MeshRenderer>()->sharedMaterial->vertexColors) << name;
    ASSERT_NE(road->GetComponent<rk::MeshFilter>(), nullptr) << name;
    EXPECT_GT(road->GetComponent<rk::MeshFilter>()->mesh->triangleCount(), 0u) << name;
    ASSERT_NE(generator->groundObject(), nullptr) << name;
    EXPECT_NE(generator->groundObject()->GetComponent<rk::MeshRenderer>(), nullptr) << name;

    const rk::LayerTable& layers = f.engine.layers();
    const rk::Vec3 up(0.0f, 50.0f, 0.0f);
    const rk::GameObject* midRoad = HitObject(level.trackSpline->EvaluatePosition(0.5) + up, rk::kAllLayers);
    ASSERT_NE(midRoad, nullptr) << name;
    EXPECT_EQ(midRoad->layer(), layers.NameToLayer("Track")) << name;

    // The finish lane, in its own frame at the end of the track.
    const rk::Transform& lane = level.finishLaneInstance->transform();
    const LandingLane& laneInfo = *level.finishLaneInstance->GetComponent<LandingLane>();
    const rk::LayerMask padLayer = layers.GetMask({"LandingPad"});
    const rk::LayerMask notKarts = ~layers.GetMask({"Cart"});

    // The pads laid this race: each answers the pad-layer ray with its own multiplier.
    std::vector<LandingPad*> pads;
    level.landingPadsInstance->GetComponentsInChildren(pads);
    ASSERT_FALSE(pads.empty()) << name;
    for (LandingPad* pad : pads) {
      rk::GameObject* hit = HitObject(pad->transform().position() + up, padLayer);
      ASSERT_NE(hit, nullptr) << name;
      EXPECT_EQ(hit, &pad->gameObject()) << name;
      EXPECT_EQ(hit->tag, "LandingPad") << name;
    }
    const rk::Vec3 target = level.landingTarget->transform().position();
    rk::GameObject* atTarget = HitObject(target + up, notKarts);
    ASSERT_NE(atTarget, nullptr) << name;
    EXPECT_TRUE(atTarget->tag == "Landing" || atTarget->tag == "LandingPad") << name << ": " << atTarget->tag;
    for (const rk::Vec3 beyond : {rk::Vec3(0, 0, 200), rk::Vec3(40, 0, 80), rk::Vec3(-40, 0, 80), rk::Vec3(0, 0, 10)}) {
      rk::GameObject* hit = HitObject(lane.TransformPoint(beyond) + up, notKarts);
      ASSERT_NE(hit, nullptr) << name;
      EXPECT_EQ(hit->tag, "OutOfBounds") << name << " at lane point " << beyond.x << ", " << beyond.z;
    }
    EXPECT_EQ(laneInfo.landingPadParent->transform().parent(), &lane);

    // The jump trigger sits over the last metres of the road.
    const FinishJumpTrigger* trigger = level.finishLaneInstance->GetComponentInChildren<FinishJumpTrigger>();
    ASSERT_NE(trigger, nullptr) << name;
    const float toEnd = glm::distance(trigger->transform().position(), level.trackSpline->EvaluatePosition(1.0));
    EXPECT_LT(toEnd, 20.0f) << name;

    // The course runs on to the landing target.
    const RacingUtilityController& utility = *TheGame().racingUtilityController.Get();
    EXPECT_GT(utility.totalTrackLengthPercent, 1.0f) << name;
    EXPECT_NEAR(utility.distanceToLandingTarget, glm::length(c.Find(name)->finishLane.landingTarget), 0.05f) << name;
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {

// A race builds the templates of its level, finish, lane and pad layout and no other's, whether
// the run draws or not.
TEST(LevelContent, ARaceBuildsOnlyTheTemplatesItClones) {
  for (const bool neverDrawn : {true, false}) {
    SCOPED_TRACE(neverDrawn ? "never drawn" : "drawn");
    GameFixture f;
    f.engine.SetNeverDrawn(neverDrawn);
    f.StartRace();
    f.Frames(2);
    std::map<std::string, int> roots;  // template roots by the part of their name before "_"
    for (const auto& o : f.engine.objects())
      if (o->isTemplate() && !o->transform().parent()) {
        if (const auto cut = o->name.find('_'); cut != std::string::npos) ++roots[o->name.substr(0, cut)];
      }
    const LevelController& level = *TheGame().levelController.Get();
    const LevelManager& manager = *level.levelManager;
    const int levels = static_cast<int>(Catalogue().levels.size());
    const int layouts = static_cast<int>(manager.landingPads.size());
    ASSERT_GT(levels, 1);
    ASSERT_GT(layouts, 1);
    EXPECT_EQ(roots["Level"], 1);
    EXPECT_EQ(roots["Finish"], 1);
    EXPECT_EQ(roots["FinishLane"], 1);
    EXPECT_EQ(roots["LandingPads"], 1);
    EXPECT_TRUE(level.activeLevel().level.made());
    EXPECT_TRUE(level.landingPadsInstance.Get() != nullptr);
  }
}

// A second race in the same process builds no template and no collision shape again: the level
// templates are kept across the load and the road's shapes come from the shape cache.
TEST(LevelContent, ASecondLoadReusesTheTemplatesAndTheRoadShapes) {
  const LevelCatalogue& c = Catalogue();
  GameFixture f;
  f.StartRace();
  rk::LoadPhysicsSettings(f.engine, std::string(RAMKART_ASSET_DIR) + "/physics.json");
  f.engine.RegisterScene("LevelBuild", [&c](rk::Engine& e) {
    (void)CreateLevelSetup(e, BuildLevelTemplates(e, c), c.stagesPerLevel);
  });
  f.engine.LoadSceneNow("LevelBuild");
  f.Frames(2);
  const rk::GameObject* firstTemplate = TheGame().levelController.Get()->activeLevel().level.Get();
  const rk::MeshCollider* firstRoad = TheGame().levelController.Get()->levelInstance->GetComponentInChildren<rk::MeshCollider>();
  ASSERT_NE(firstRoad, nullptr);
  const std::size_t builds = rk::detail::MeshShapeCacheInfo().builds;

  f.engine.LoadSceneNow("LevelBuild");
  f.Frames(2);
  const LevelController& level = *TheGame().levelController.Get();
  EXPECT_EQ(level.activeLevel().level.Get(), firstTemplate);  // the same template, not a rebuilt one
  EXPECT_EQ(rk::detail::MeshShapeCacheInfo().builds, builds);  // every shape shared with the first load
  const rk::MeshCollider* road = level.levelInstance->GetComponentInChildren<rk::MeshCollider>();
  ASSERT_NE(road, nullptr);
  EXPECT_TRUE(road->inWorld());
}

// A glide can carry a kart past every ground of the level, and nothing would ever stop its fall:
// a kart that falls past the lowest ground by the lane's fall depth is out of the race, as if it
// had come down out of bounds, so the race ends.
TEST(LevelContent, AKartFallingPastEveryGroundIsOutOfTheRace) {
  GameFixture f(std::nullopt, rk::AdsMode::Never);
  f.StartRace();
  GameState& state = *TheGame().gameState.Get();
  state.StartGame();
  f.Frames(state.preGameDelay * 60 + 5);
  ASSERT_EQ(TheGame().currentGameState, EGameState::InGame);
  LevelController& level = *TheGame().levelController.Get();
  const float limit = level.FallLimitY();
  const LandingLane& lane = *level.finishLaneInstance->GetComponent<LandingLane>();
  EXPECT_LE(limit, lane.outOfBounds->transform().position().y - lane.fallDepth);
  const rk::SplinePath& track = *level.trackSpline;
  for (double p = 0.0; p <= 1.0; p += 0.01) EXPECT_LT(limit, track.EvaluatePosition(p).y - lane.fallDepth + 1e-3f);

  PlayerCartController& player = *TheGame().cartManager.Get()->playerCart;
  rk::Rigidbody& body = *player.cart->rigidbody;
  const rk::Vec3 above(500.0f, limit + 5.0f, 500.0f);  // far off beside the course, still falling
  body.SetPosition(above);
  f.Frames(1);
  EXPECT_TRUE(player.isActive);
  body.SetPosition(rk::Vec3(above.x, limit - 1.0f, above.z));
  f.Frames(2);
  EXPECT_FALSE(player.isActive);
  EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
  EXPECT_FALSE(state.postGameSuccess);
}

}  // namespace game::test
