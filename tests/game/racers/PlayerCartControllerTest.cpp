// The player's steering, the keys and the stick steering like a drag, and the glides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplinePath.h"
#include "game/track/TrackObjectTemplates.h"
#include "RacerFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

using Kind = rk::InputEvent::Kind;

// Tests queue input events, let Frames run the controller, then check its public state. Events
// queued with no frame between them arrive in the same frame, which the press-and-release test
// relies on.
class PlayerCartControllerTest : public RacerFixture {
 protected:
  // A kart already racing: at 0.1 of the 600-unit road it stands at z = 60, and one frame runs
  // after its release so that the test's first input meets a driving kart.
  PlayerCartController& DrivingPlayer() {
    PlayerCartController& p = Spawn<PlayerCartController>(player);
    Place(p, 0.1f);
    Release(p);
    Frames(1);
    return p;
  }
};

TEST_F(PlayerCartControllerTest, AKartWedgedWhereItCannotGetFartherIsOutOfTheRaceAfterItsStallTime) {
  PlayerCartController& p = DrivingPlayer();
  Frames(60);
  EXPECT_TRUE(p.isActive) << "a kart driving down the road races on";
  // Held where it stands (wedged, as a kart caught in the scenery is): it gets no farther.
  p.cart->rigidbody->SetKinematic(true);
  // Seconds to frames at 60 a second. A stall time of 2 gives 120, so the kart is checked after 90
  // and 150 frames, half a second either side.
  const int stall = static_cast<int>(p.stallSeconds * 60.0f);
  Frames(stall - 30);
  EXPECT_TRUE(p.isActive) << "a short stop is not a stall";
  Frames(60);
  EXPECT_FALSE(p.isActive) << "wedged for its stall time: out of the race, so the race ends";
}

TEST_F(PlayerCartControllerTest, TheTargetStopsAtTheClampAndComesBackOnlyPastTheOvershoot) {
  PlayerCartController& p = DrivingPlayer();
  // Pixels of drag that take the target to the clamp at this screen and strength.
  Pointer(Kind::PointerDown, 360.0f);
  Frames(1);
  struct Row {
    float x;
    float percent;  ///< expected steeringPercentSigned
  };
  Pointer(Kind::PointerMove, 360.0f + 20.0f);
  Frames(1);
  // A short drag measures the steering per pixel, so no screen width is built in. It must end
  // before the clamp: 0.1 after 20 pixels puts the clamp at 200.
  const float perPixel = p.steeringPercentSigned / 20.0f;
  ASSERT_GT(perPixel, 0.0f);
  const float clampPixels = 1.0f / perPixel;
  // The rows form one unbroken drag, so their order matters. Each expects the offset from the
  // press point, in clamp widths, held to -1..1: 2, 1.5, 0.5 and -3 give 1, 1, 0.5 and -1.
  const Row rows[] = {
      {360.0f + clampPixels * 2.0f, 1.0f},   // far beyond the clamp
      {360.0f + clampPixels * 1.5f, 1.0f},   // back, but not yet past the overshoot
      {360.0f + clampPixels * 0.5f, 0.5f},   // past it: the target moves in again
      {360.0f - clampPixels * 3.0f, -1.0f},  // and clamps on the other side
  };
  for (const Row& r : rows) {
    Pointer(Kind::PointerMove, r.x);
    Frames(1);
    EXPECT_NEAR(p.steeringPercentSigned, r.percent, 1e-3f) << "pointer at " << r.x;
  }
}

TEST_F(PlayerCartControllerTest, APressAndReleaseInOneFrameLeavesTheTargetAndTheKartSettlesOnIt) {
  PlayerCartController& p = DrivingPlayer();
  Pointer(Kind::PointerDown, 360.0f);
  Frames(1);
  Pointer(Kind::PointerMove, 400.0f);
  Frames(1);
  Pointer(Kind::PointerUp, 400.0f);
  Frames(1);
  const float target = p.steeringPercentSigned;
  ASSERT_GT(target, 0.1f);

  // Both events fall in one frame, 300 pixels left of the last release, so a target that followed
  // the press would visibly move.
  Pointer(Kind::PointerDown, 100.0f);
  Pointer(Kind::PointerUp, 100.0f);
  Frames(1);
  EXPECT_FALSE(p.isSteering);
  EXPECT_FLOAT_EQ(p.steeringPercentSigned, target);
  Pointer(Kind::PointerMove, 700.0f);  // a pointer moving with no press steers nothing
  Frames(1);
  EXPECT_FLOAT_EQ(p.steeringPercentSigned, target);

  // Four seconds let the kart settle. The target is a share of the clamp: 0.5 with a clamp of 4 is
  // 2 units right of centre. The road runs along z, so the nose's x must vanish.
  Frames(240);
  EXPECT_NEAR(p.currentSteeringVelocity, 0.0f, 1e-2f);
  EXPECT_NEAR(p.cartRelativeTrackPosition.x, target * p.steeringPositionClamp, 1e-2f);
  const rk::Vec3 nose = p.cart->cartVisuals->transform().forward();
  EXPECT_NEAR(nose.x, 0.0f, 1e-2f) << "the nose points along the track";
  EXPECT_NEAR(p.steeringPercentSigned, target, 1e-6f);
}

TEST_F(PlayerCartControllerTest, TheKeysAndTheStickSteerLikeTheSameDrag) {
  const rk::VirtualFingerSettings finger = engine.input().virtualFinger();
  ASSERT_GT(finger.speed, 0.0f);
  // Pixels the virtual finger moves in a frame, its speed being screen widths a second: speed 1 on
  // 720 pixels at 60 frames a second gives 12.
  const float step = finger.speed * static_cast<float>(engine.screen().width) * kFrame;
  constexpr int kHeld = 20;
  enum class Way { Drag, Key, Stick };
  auto run = [&](Way way) {
    PlayerCartController& p = DrivingPlayer();
    rk::Input& in = engine.input();
    rk::InputEvent key{Kind::KeyDown, {}, rk::Key::Right};
    rk::InputEvent stick{Kind::StickX};
    stick.value = 1.0f;
    if (way == Way::Drag) Pointer(Kind::PointerDown, 360.0f);
    if (way == Way::Key) in.Push(key);
    if (way == Way::Stick) in.Push(stick);
    // This frame takes the press. Key and stick are pushed once and stay held; the drag needs a
    // new move in each of the next 20 frames.
    Frames(1);
    for (int i = 1; i <= kHeld; ++i) {
      if (way == Way::Drag) Pointer(Kind::PointerMove, 360.0f + step * static_cast<float>(i));
      Frames(1);
    }
    key.kind = Kind::KeyUp;
    stick.value = 0.0f;
    if (way == Way::Drag) Pointer(Kind::PointerUp, 360.0f + step * kHeld);
    if (way == Way::Key) in.Push(key);
    if (way == Way::Stick) in.Push(stick);
    Frames(30);
    // Copied out before Destroy, because p refers to a component of the object destroyed below.
    const float result[] = {p.steeringPercentSigned, p.cartRelativeTrackPosition.x};
    EXPECT_FALSE(p.isSteering);
    engine.Destroy(p.gameObject());
    Frames(1);
    return std::pair{result[0], result[1]};
  };
  const auto drag = run(Way::Drag);
  // Guards the comparison: three runs that steered nothing would also agree.
  EXPECT_GT(drag.first, 0.2f);
  for (const Way way : {Way::Key, Way::Stick}) {
    const auto other = run(way);
    EXPECT_NEAR(other.first, drag.first, 1e-4f) << (way == Way::Key ? "key" : "stick");
    EXPECT_NEAR(other.second, drag.second, 1e-3f) << (way == Way::Key ? "key" : "stick");
  }
}

TEST_F(PlayerCartControllerTest, TheFinishGlideWithTheFingerNeverDownFallsClosedAndAPressOpensIt) {
  PlayerCartController& p = DrivingPlayer();
  Place(p, 0.5f);
  p.cart->rigidbody->SetPosition(rk::Vec3(0.0f, 300.0f, 300.0f));  // high above everything
  int raised = 0;
  float slope = 0.0f;
  p.OnFinishGlideStart.Add([&](float s) {
    ++raised;
    slope = s;
  });
  p.FinishJump();
  p.FinishJump();  // a second collider entering changes nothing
  EXPECT_TRUE(p.isGliding);
  EXPECT_TRUE(p.endGlideActive);
  // Seconds the jump phase lasts: a duration of 0.5 with a boost of 2 and a height multiplier of 1
  // gives 1 second, or 60 frames.
  const float jump = p.glideJumpDuration * p.glidingBoostVerticalMultiplier / p.glideJumpHeightMultiplier;
  const int jumpFrames = static_cast<int>(std::lround(jump / kFrame));
  int frames = 0;
  // The limit of three jump phases turns a missing event into a failure instead of an endless
  // loop.
  while (raised == 0 && frames < jumpFrames * 3) {
    Frames(1);
    ++frames;
  }
  EXPECT_GE(frames, jumpFrames) << "not before the jump phase has run";
  EXPECT_LE(frames, jumpFrames + 2) << "on the first step after it";
  EXPECT_LT(slope, 0.0f);
  Frames(180);
  EXPECT_EQ(raised, 1) << "raised once per finish glide";
  EXPECT_FALSE(p.cart->glider->activeSelf());
  // After three seconds the fall is steady, and the gravity value is then the downward speed
  // itself.
  EXPECT_NEAR(p.cart->rigidbody->velocity().y, -p.glidingFallingGravity, 0.05f);

  Pointer(Kind::PointerDown, 360.0f);
  Frames(180);
  EXPECT_TRUE(p.cart->glider->activeSelf());
  EXPECT_NEAR(p.cart->rigidbody->velocity().y, -p.glidingFinishGravity, 0.05f);
  Pointer(Kind::PointerUp, 360.0f);
  Frames(180);
  EXPECT_NEAR(p.cart->rigidbody->velocity().y, -p.glidingFallingGravity, 0.05f);
  EXPECT_EQ(raised, 1);
}

// The game's jump pad, driven over: a short glide (not the finish glide), counted once, that
// comes down on the road again and drives on. A kart out of the race is not launched.
TEST_F(PlayerCartControllerTest, AJumpPadLaunchesAShortGlideThatComesDownOnTheRoadAndDrivesOn) {
  const TrackObjectSet set = BuildTrackObjectTemplates(engine, GameAssets::Get().trackObjects);
  ASSERT_TRUE(set.jumpPad);
  PlayerCartController& p = DrivingPlayer();
  TheGame().currentGameState = EGameState::InGame;
  const float padZ = p.cart->rigidbody->position().z + 30.0f;
  rk::GameObject& pad = engine.Instantiate(*set.jumpPad);
  pad.transform().SetPosition(rk::Vec3(0.0f, 0.0f, padZ));
  int frames = 0;
  while (!p.isGliding && frames++ < 180) Frames(1);
  ASSERT_TRUE(p.isGliding) << "the pad launched the kart";
  EXPECT_FALSE(p.endGlideActive) << "a short glide, not the finish glide";
  EXPECT_EQ(p.jumpPadLaunches(), 1);

  float highest = 0.0f;
  frames = 0;
  while (p.isGliding && frames++ < 300) {
    Frames(1);
    // Only the peak shows the kart left the road; by the end of the loop it is down again.
    highest = std::max(highest, p.cart->rigidbody->position().y);
  }
  ASSERT_FALSE(p.isGliding) << "the glide came down";
  EXPECT_GT(highest, 1.0f) << "it left the road";
  EXPECT_TRUE(p.isActive);
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame) << "on the road, not off it";
  const rk::Vec3 down = p.cart->rigidbody->position();
  EXPECT_GT(down.z, padZ);
  EXPECT_LT(std::fabs(down.x), 5.0f) << "within the road's width";
  EXPECT_LT(down.y, 1.0f);
  EXPECT_EQ(p.jumpPadLaunches(), 1) << "one launch for one pad";

  Frames(60);  // back on the road, driving along it
  // Measured from the landing point, so distance flown does not count.
  EXPECT_GT(p.cart->rigidbody->position().z, down.z + 10.0f);
  EXPECT_LT(p.cart->rigidbody->position().y, 1.0f);
  EXPECT_FALSE(p.isGliding);
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);

  // The launch is called directly, without a pad, so only the inactive controller can refuse it.
  p.SetControllerActive(false);
  p.LaunchFromJumpPad();
  EXPECT_FALSE(p.isGliding) << "a kart out of the race stays on the ground";
  EXPECT_EQ(p.jumpPadLaunches(), 1);
}

}  // namespace
}  // namespace game::test
