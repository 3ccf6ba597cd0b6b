// Trails, blob shadows and the animator: the parts of the effects that run without a GPU.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/TrailRenderer.h"

namespace rk {
namespace {

/// An engine stepped at 60 frames a second.
class EffectsTest : public ::testing::Test {
 protected:
  // The step is fixed, so frame counts convert to exact times: 30 frames are half a second
  // whatever the machine's speed.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }

  Engine engine;
};
using TrailRendererTest = EffectsTest;
using BlobShadowTest = EffectsTest;
using AnimatorTest = EffectsTest;

TEST_F(TrailRendererTest, KeepsPointsAtMinimumDistanceForItsTime) {
  GameObject& go = engine.CreateObject("Kart");
  auto& trail = go.AddComponent<TrailRenderer>();
  // The 20 frames of movement below take a third of a second, so no point reaches this age before
  // the count is checked.
  trail.time = 0.5f;
  trail.minVertexDistance = 1.0f;
  // Move 0.25 per frame: a point stays behind every 4 frames, plus the head on the object.
  for (int i = 0; i < 20; ++i) {
    go.transform().SetPosition({0, 0, 0.25f * static_cast<float>(i)});
    Frames(1);
  }
  // The object travels 0.25 * 19 = 4.75, which leaves points at about 0, 1, 2, 3 and 4, so at
  // least 5 are expected.
  ASSERT_GE(trail.positionCount(), 5);
  const auto& pts = trail.points();
  EXPECT_NEAR(pts.back().position.z, 0.25f * 19.0f, 1e-5f) << "the head follows the object";
  // The last pair is left out because the head moves with the object and may be closer than the
  // minimum to the point before it.
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) EXPECT_GE(pts[i].position.z - pts[i - 1].position.z, 0.999f);

  trail.emitting = false;
  // 40 frames are 0.67 s, longer than the 0.5 s a point lives.
  Frames(40);
  EXPECT_EQ(trail.positionCount(), 0) << "old points fade away once nothing new comes";

  trail.emitting = true;
  Frames(1);
  EXPECT_EQ(trail.positionCount(), 1);
  trail.Clear();
  EXPECT_EQ(trail.positionCount(), 0);
}

TEST_F(BlobShadowTest, LiesOnTheGroundAndFadesWithHeight) {
  GameObject& go = engine.CreateObject("Coin");
  auto& shadow = go.AddComponent<BlobShadow>();
  shadow.radius = 1.0f;
  shadow.opacity = 0.5f;
  shadow.fadeHeight = 4.0f;

  struct Case {
    bool useGround;
    float offset;
    float objectY;
    float wantY;
    float wantOpacity;
  };
  // Opacity falls linearly with the height above the shadow: 0.5 * (1 - 0.5 / 4) = 0.4375 in the
  // first row and 0.5 * (1 - 2 / 4) = 0.25 in the second.
  const Case cases[] = {
      {false, 0.5f, 3.0f, 2.5f, 0.4375f},  // under the object: 0.5 above the disc
      {true, 0.0f, 2.0f, 0.0f, 0.25f},     // half way up the fade
      {true, 0.0f, 8.0f, 0.0f, 0.0f},      // too high: no shadow
      {true, 0.0f, -1.0f, 0.0f, 0.0f},     // below the ground: no shadow
  };
  for (const Case& c : cases) {
    shadow.useGroundHeight = c.useGround;
    shadow.offset = c.offset;
    go.transform().SetPosition({1, c.objectY, 2});
    const BlobShadow::Placement p = shadow.Place();
    EXPECT_NEAR(p.opacity, c.wantOpacity, 1e-5f) << "object at " << c.objectY;
    // The centre is compared just for a visible shadow; at zero opacity its position has no
    // effect.
    if (c.wantOpacity > 0.0f) {
      EXPECT_NEAR(p.center.y, c.wantY, 1e-5f);
      EXPECT_NEAR(p.center.x, 1.0f, 1e-5f);
    }
  }

  // The probe reports ground at 1.5 under any point, and the shadow must land there instead of at
  // the height 0 used in the rows above.
  BlobShadow::groundProbe = [](const Vec3& from, float, Vec3& point, Vec3& normal) {
    point = {from.x, 1.5f, from.z};
    normal = Vec::Up;
    return true;
  };
  go.transform().SetPosition({0, 2, 0});
  EXPECT_NEAR(shadow.Place().center.y, 1.5f, 1e-5f);
  // The probe is static and outlives this test, so it is reset to keep later shadows from using
  // it.
  BlobShadow::groundProbe = nullptr;
}

TEST_F(AnimatorTest, ParameterLeansTheBoundChild) {
  GameObject& kart = engine.CreateObject("Kart");
  GameObject& driver = engine.CreateObject("Driver", &kart.transform());
  GameObject& body = engine.CreateObject("Body", &driver.transform());
  body.transform().SetLocalPosition({0, 1, 0});
  auto& anim = kart.AddComponent<Animator>();
  // The amount is scaled by the parameter, which is limited to -1..1: at 0.5 the -20 degree lean
  // becomes -10. The last value is the smoothing, and 0 applies the change within one frame.
  anim.bindings.push_back({"steering", "Driver/Body", Animator::Channel::LocalRotation, {0, 0, -20}, -1, 1, 0});
  anim.bindings.push_back({"steering", "Driver", Animator::Channel::LocalPosition, {0.1f, 0, 0}, -1, 1, 0});

  anim.SetFloat("steering", 0.5f);
  Frames(1);
  // DeltaAngle makes -10 and 350 count as the same angle, so the check does not depend on how
  // Euler angles are wrapped.
  EXPECT_NEAR(DeltaAngle(body.transform().localEulerAngles().z, -10.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(driver.transform().localPosition().x, 0.05f, 1e-5f);
  EXPECT_NEAR(body.transform().localPosition().y, 1.0f, 1e-6f) << "rotation leaves the position alone";

  anim.SetFloat("steering", 3.0f);  // clamped to 1
  Frames(1);
  EXPECT_NEAR(DeltaAngle(body.transform().localEulerAngles().z, -20.0f), 0.0f, 1e-3f);
  // The limit belongs to the binding; the stored parameter keeps the 3 it was given.
  EXPECT_FLOAT_EQ(anim.GetFloat("steering"), 3.0f);
  EXPECT_FLOAT_EQ(anim.GetFloat("unknown"), 0.0f);

  // A clone drives its own child, not the original's.
  GameObject& copy = engine.Instantiate(kart);
  // -1 * -20 gives +20 on the copy, while the original's parameter is still 3 and holds its body
  // at -20.
  copy.GetComponent<Animator>()->SetFloat("steering", -1.0f);
  Frames(1);
  EXPECT_NEAR(DeltaAngle(copy.transform().Find("Driver/Body")->localEulerAngles().z, 20.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(DeltaAngle(body.transform().localEulerAngles().z, -20.0f), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, SmoothingEasesTowardsTheParameter) {
  GameObject& go = engine.CreateObject("Wheel");
  auto& anim = go.AddComponent<Animator>();
  anim.bindings.push_back({"lean", "", Animator::Channel::LocalPosition, {1, 0, 0}, -1, 1, 10.0f});
  // One frame at the default 0 comes first, so the easing starts from rest and not at its target.
  Frames(1);
  anim.SetFloat("lean", 1.0f);
  Frames(1);
  const float x = go.transform().localPosition().x;
  EXPECT_GT(x, 0.1f);
  EXPECT_LT(x, 0.2f);  // 10/60 of the way
  // Two seconds at a rate of 10 leave far less than the 0.001 tolerance of the way to go.
  Frames(120);
  EXPECT_NEAR(go.transform().localPosition().x, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace rk
