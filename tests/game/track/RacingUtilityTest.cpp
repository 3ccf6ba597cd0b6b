#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "game/track/SurfaceLocator.h"
#include "../TheGame.h"

namespace game::test {
namespace {

/// The population scene on a track that climbs 1 unit in 10 along +z, with no kinds, and one
/// object of `configure`'s making whose placement the test reads after the road is built.
struct PlacementScene {
  GameFixture f;
  rk::Ref<RacingUtility> placed;

  explicit PlacementScene(const std::function<void(rk::Engine&, RacingUtility&)>& configure) {
    PopulationSetup setup;
    setup.design.levelCount = 1;
    for (float z : {0.0f, 100.0f, 200.0f, 300.0f, 400.0f}) setup.design.track.emplace_back(rk::Vec3(0.0f, z * 0.1f, z));
    setup.utilityCount = 0;
    setup.jumpPadCount = 0;
    setup.records = {Record(Kind::Mix, 0, 0.0f)};
    setup.tweak = [this, configure](rk::Engine& e, RacingUtilityController&) {
      rk::GameObject& o = e.CreateObject("Placed");
      RacingUtility& u = o.AddComponent<RacingUtility>();
      configure(e, u);
      placed = u;
    };
    f.StartRace();  // the cohort manager comes from "Preload"
    RegisterPopulationScene(f.engine, setup);
    f.engine.LoadSceneNow("PopulationTest");
    f.Frames(1);  // the road is built in the start phase and announces it
    EXPECT_TRUE(placed);
  }
};

TEST(RacingUtility, PlacesOnTheTrackWithWorldAxisOffsets) {
  PlacementScene s([](rk::Engine&, RacingUtility& u) {
    u.trackPercent = 0.5f;
    u.horizontalOffset = rk::Vec2(2.0f, 2.0f);
    u.verticalOffset = rk::Vec2(1.0f, 1.0f);
    u.defaultOffset = rk::Vec3(0.0f, 0.0f, 3.0f);
  });
  const rk::SplineSample at = TheGame().levelController.Get()->trackSpline->Evaluate(0.5);
  const rk::Transform& t = s.placed->transform();
  EXPECT_NEAR(glm::distance(t.position(), at.position + rk::Vec3(2.0f, 1.0f, 3.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(t.forward(), at.forward), 1.0f, 1e-4f);
}

TEST(RacingUtility, PositioningOffKeepsTheClonesPlaceButStillMirrorsAndTurns) {
  PlacementScene s([](rk::Engine&, RacingUtility& u) {
    u.positioning = false;
    u.flipX = true;
    u.randomizeRotation = true;
    u.transform().SetPosition(rk::Vec3(3.0f, 70.0f, 9.0f));
    u.transform().SetLocalScale(rk::Vec3(2.0f));
  });
  const rk::Transform& t = s.placed->transform();
  EXPECT_NEAR(glm::distance(t.position(), rk::Vec3(3.0f, 70.0f, 9.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(t.localScale().x), 2.0f, 1e-6f);
  // Rebuilding the road places the object again with fresh draws: over a few builds both the
  // mirror image and the plain one show up.
  rk::TrackMeshGenerator& road = *TheGame().levelController.Get()->trackSpline->gameObject().GetComponent<rk::TrackMeshGenerator>();
  bool mirrored = t.localScale().x < 0.0f, plain = !mirrored;
  for (int i = 0; i < 12; ++i) {
    road.Build();
    (t.localScale().x < 0.0f ? mirrored : plain) = true;
  }
  EXPECT_TRUE(mirrored && plain);
  EXPECT_NEAR(glm::distance(t.position(), rk::Vec3(3.0f, 70.0f, 9.0f)), 0.0f, 1e-4f);
}

// Each child lands on the slope below it on its own; the object itself stays on the spline.
TEST(RacingUtility, ChildGroundingDropsEachChildOntoTheRoad) {
  PlacementScene s([](rk::Engine& e, RacingUtility& u) {
    u.trackPercent = 0.5f;
    u.verticalOffset = rk::Vec2(5.0f, 5.0f);
    u.raycastGrounding = true;
    u.childGrounding = true;
    for (float z : {-20.0f, 0.0f, 20.0f}) {
      rk::GameObject& c = e.CreateObject("Child", &u.transform());
      c.transform().SetLocalPosition(rk::Vec3(1.0f, 0.0f, z));
    }
    rk::GameObject& off = e.CreateObject("OffTheRoad", &u.transform());
    off.transform().SetLocalPosition(rk::Vec3(500.0f, 0.0f, 0.0f));
  });
  const rk::Transform& t = s.placed->transform();
  const rk::Vec3 centre = TheGame().levelController.Get()->trackSpline->EvaluatePosition(0.5);
  EXPECT_NEAR(t.position().y, centre.y + 5.0f, 1e-3f);
  for (int k = 0; k < 3; ++k) {
    const rk::Transform& c = t.GetChild(k);
    const rk::Vec3 p = c.position();
    EXPECT_NEAR(p.y, p.z * 0.1f, 0.05f) << k;  // on the road surface where it is
    EXPECT_NEAR(glm::dot(c.up(), glm::normalize(rk::Vec3(0.0f, 1.0f, -0.1f))), 1.0f, 1e-3f) << k;
    EXPECT_NEAR(c.forward().x, 0.0f, 1e-3f) << k;  // kept its heading
  }
  // Nothing below: left where the placement put it.
  EXPECT_NEAR(t.GetChild(3).position().y, centre.y + 5.0f, 1e-3f);
}

TEST(SurfaceLocator, DropsChildrenOnlyWhenAsked) {
  PlacementScene s([](rk::Engine&, RacingUtility& u) { u.positioning = false; });
  rk::Engine& e = s.f.engine;
  rk::TrackMeshGenerator& road = *TheGame().levelController.Get()->trackSpline->gameObject().GetComponent<rk::TrackMeshGenerator>();
  struct Case {
    const char* name;
    bool onStart, afterBuild;
    float expectedY;  // the rock starts 5 above the road at z = 200 (road height 20)
  };
  for (const Case c : {Case{"never", false, false, 25.0f}, Case{"on start", true, false, 20.0f},
                       Case{"after a build", false, true, 20.0f}}) {
    rk::GameObject& group = e.CreateObject("Group");
    group.SetActive(false);  // wakes once its settings are in place
    rk::GameObject& rock = e.CreateObject("Rock", &group.transform());
    rock.transform().SetPosition(rk::Vec3(0.0f, 25.0f, 200.0f));
    SurfaceLocator& locator = group.AddComponent<SurfaceLocator>();
    locator.relocateOnStart = c.onStart;
    locator.postSplineBuildRelocate = c.afterBuild;
    locator.splineMesh = road;
    locator.normalUp = true;
    group.SetActive(true);
    s.f.Frames(1);
    road.Build();
    EXPECT_NEAR(rock.transform().position().y, c.expectedY, 0.05f) << c.name;
    if (c.expectedY < 25.0f) {
      EXPECT_NEAR(glm::dot(rock.transform().up(), glm::normalize(rk::Vec3(0.0f, 1.0f, -0.1f))), 1.0f, 1e-3f) << c.name;
    }
    e.Destroy(group);
  }
}

}  // namespace
}  // namespace game::test
