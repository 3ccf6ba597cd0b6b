/*
 * Checks the camera's conversions between world, screen and viewport space against hand-worked
 * numbers, against their own inverses and against the matrices used for drawing. The fixture gives
 * each test a fresh engine with a 720 x 1280 screen and one untagged camera, which the tests then
 * move, turn or reconfigure. Screen points hold pixels in x and y, counted from the lower left
 * corner, and the depth along the view direction in z. The last two tests cover where the aspect
 * ratio comes from and which camera counts as the main one.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace rk {
namespace {

// Portrait phone screen, fov 60: tan(30 deg) = 0.57735, aspect = 0.5625.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    engine.screen() = {720, 1280};
    cam = &engine.CreateObject("Camera").AddComponent<Camera>();
  }
  Engine engine;
  Camera* cam = nullptr;
};

// One tolerance serves all three components, so for screen points it applies to pixels in x and y
// and to world units in z.
void ExpectNear(const Vec3& got, const Vec3& want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(CameraTest, WorldToScreenMatchesHandWorkedValues) {
  // Worked example: world (1, 0, 10) gives 10 * 0.57735 * 0.5625 = 3.2476, and 360 + 360 / 3.2476
  // = 470.85.
  struct Case {
    Vec3 camPos;
    Vec3 camEuler;
    Vec3 world;
    Vec3 screen;
  };
  // x = 360 + 360 * x / (z * 0.57735 * 0.5625), y = 640 + 640 * y / (z * 0.57735).
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {360.0f, 640.0f, 10.0f}},
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 10}, {470.85f, 640.0f, 10.0f}},   // right of centre
      {{0, 0, 0}, {0, 0, 0}, {-1, 0, 10}, {249.15f, 640.0f, 10.0f}},
      {{0, 0, 0}, {0, 0, 0}, {0, 2, 10}, {360.0f, 861.70f, 10.0f}},   // above centre
      {{0, 5, -10}, {0, 0, 0}, {0, 5, 0}, {360.0f, 640.0f, 10.0f}},   // camera moved
      {{0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {360.0f, 640.0f, 10.0f}},   // turned right: looks along +x
      {{0, 0, 0}, {0, 90, 0}, {10, 0, -1}, {470.85f, 640.0f, 10.0f}}, // its right is -z
      {{0, 0, 0}, {90, 0, 0}, {0, -10, 0}, {360.0f, 640.0f, 10.0f}},  // pitched down: looks along -y
  };
  // The camera is shared by the cases, so each one sets both position and angles and inherits
  // nothing from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "world " << c.world.x << "," << c.world.y << "," << c.world.z);
    cam->transform().SetPosition(c.camPos);
    cam->transform().SetEulerAngles(c.camEuler);
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f);
  }
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, -5}).z, -5.0f, 1e-4f);
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreen) {
  cam->transform().SetPosition({3, 4, -7});
  cam->transform().SetEulerAngles({15, -40, 5});
  cam->fieldOfView = 72.0f;
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(5, 1, 8), Vec3(-3, 6, 2), Vec3(10, -2, 30)}) {
    const Vec3 s = cam->WorldToScreenPoint(p);
    // The inverse relies on s.z, since a pixel alone names a whole ray; a point not in front of
    // the camera ends the test here.
    ASSERT_GT(s.z, 0.0f);
    ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f);
    ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p, 1e-3f);
  }
}

TEST_F(CameraTest, ViewportCornersSpanTheFieldOfView) {
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10.0f}), {0, 0, 10}, 1e-4f);
  // At depth 1 the half height is tan(30 deg) = 0.57735 and the half width is that times the
  // aspect, about 0.3248.
  ExpectNear(cam->ViewportToWorldPoint({1.0f, 1.0f, 1.0f}), {0.57735f * 0.5625f, 0.57735f, 1.0f}, 1e-4f);
  ExpectNear(cam->ScreenToWorldPoint({0.0f, 0.0f, 1.0f}), {-0.57735f * 0.5625f, -0.57735f, 1.0f}, 1e-4f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheConversions) {
  // The GPU path (matrices) and the maths path (conversions) must put points in the same pixel.
  cam->transform().SetPosition({1, 2, 3});
  cam->transform().SetEulerAngles({10, 30, 0});
  // The right-hand factor acts first: world to camera, then camera to clip space.
  const Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (const Vec3& p : {Vec3(2, 2, 12), Vec3(-1, 0, 9), Vec3(6, 5, 20)}) {
    const Vec4 clip = vp * Vec4(p, 1.0f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 s = cam->WorldToScreenPoint(p);
    // The divide by w left x and y in -1..1; this maps them to pixels, so ndc.x = 0 lands on 360.
    EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 720.0f, s.x, 0.05f);
    EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1280.0f, s.y, 0.05f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessSet) {
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
  // Only the screen changes here, so the aspect must be derived from its current size: 1280 / 720
  // = 1.778.
  engine.screen() = {1280, 720};
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
  cam->SetAspect(2.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  EXPECT_EQ(Camera::main(), cam);  // the only one
  GameObject& tagged = engine.CreateObject("Tagged");
  tagged.tag = "MainCamera";
  Camera& main = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &main);
  // An inactive object takes its camera out of the choice even though it keeps the tag, and the
  // untagged camera becomes the fallback again.
  tagged.SetActive(false);
  EXPECT_EQ(Camera::main(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace rk
