#include <gtest/gtest.h>

#include "../GameFixture.h"
#include "../LevelFixture.h"
#include "engine/spline/SplinePositioner.h"
#include "../TheGame.h"

namespace game::test {
namespace {

TEST(RacingUtilityController, CourseRunsOnFromTheTrackEndToTheLandingTarget) {
  GameFixture f;
  f.StartRace();
  RegisterLevelTestScene(f.engine, {}, 5);  // 400 units along +z, the mark 100 beyond the end
  f.engine.LoadSceneNow("LevelTest");
  const RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  EXPECT_NEAR(u.trackLength, 400.0f, 0.01f);
  EXPECT_NEAR(u.distanceToLandingTarget, 100.0f, 0.01f);
  EXPECT_NEAR(u.totalTrackLength, 500.0f, 0.02f);
  EXPECT_NEAR(u.totalTrackLengthPercent, 1.25f, 1e-4f);
  EXPECT_NEAR(u.landingTargetXZ.x, 0.0f, 1e-3f);
  EXPECT_NEAR(u.landingTargetXZ.y, 500.0f, 0.01f);
}

// The road may end climbing and banked; the finish lane must still lie level, turned only to
// the track's last heading, also after the positioner's own placement before the first frame.
TEST(RacingUtilityController, FinishSitsOnTheTrackEndWithOnlyItsHeading) {
  GameFixture f;
  f.StartRace();
  TestLevelDesign design;
  design.track = {rk::SplinePoint(rk::Vec3(0, 0, 0)), rk::SplinePoint(rk::Vec3(60, 0, 60)),
                rk::SplinePoint(rk::Vec3(120, 6, 120), 10.0f), rk::SplinePoint(rk::Vec3(180, 14, 180), 12.0f)};
  RegisterLevelTestScene(f.engine, design, 5);
  f.engine.LoadSceneNow("LevelTest");
  RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  const LevelController& level = *TheGame().levelController.Get();
  ASSERT_TRUE(u.finish);

  auto check = [&](const char* when) {
    const rk::Transform& t = u.finish->transform();
    const rk::SplineSample end = level.trackSpline->Evaluate(1.0);
    EXPECT_NEAR(glm::distance(t.position(), end.position), 0.0f, 1e-3f) << when;
    const rk::Vec3 e = t.localEulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f) << when;
    EXPECT_NEAR(e.z, 0.0f, 1e-3f) << when;
    const float heading = std::atan2(end.forward.x, end.forward.z) * rk::kRad2Deg;
    EXPECT_NEAR(std::remainder(e.y - heading, 360.0f), 0.0f, 0.01f) << when;
    // The landing target rides with the lane: still where the course was measured to.
    const rk::Vec3 target = u.landingTarget->transform().position();
    EXPECT_NEAR(glm::distance(end.position, target), u.distanceToLandingTarget, 1e-3f) << when;
    EXPECT_NEAR(target.y, end.position.y, 1e-3f) << when;
  };
  check("at creation");
  f.Frames(1);
  check("after the first frame");
}

}  // namespace
}  // namespace game::test
