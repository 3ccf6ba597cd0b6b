/*
 * Exercises a kart's ride on the road, its velocity and boosts, the camera's lens, rocket hits,
 * the glider and the visuals. The ride tests build a track, let a small driver set the velocity at
 * every fixed step, and measure the distance to the road with a ray after each frame. The others
 * spawn a kart at height 5 without building a track, call it directly and read its state between
 * frames. Game time moves only when a test steps the engine, so durations are checked as counts of
 * frames, 60 to the second. A kart has to be set active before it takes a boost.
 */
#include <gtest/gtest.h>

#include "../../engine/spline/SplineFixtures.h"
#include "../KartFixture.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/race/LevelData.h"
#include "game/presentation/Haptic.h"
#include "game/presentation/camera/CameraController.h"

namespace game::test {
namespace {

// Drives its kart along the track at a fixed speed, steering back to a lateral lane: enough to
// show that the body rides the road.
class LaneDriver : public CartController {
  RK_COMPONENT(LaneDriver)
 public:
  float speed = 15.0f;
  // Sideways offset from the centre line in track units, positive towards the sample's right.
  float lane = 1.5f;
  void FixedUpdate() override {
    CartController::FixedUpdate();
    if (!cart || !cart->rigidbody) return;
    const rk::SplineSample& s = activeSplineSample;
    const float lateral = glm::dot(cart->rigidbody->position() - s.position, s.right);
    // The sideways speed is three times the distance still missing: with the lane at 1.5 and the
    // kart at 0.5 it moves right at 3 units a second, and past the lane the sign turns it back.
    // The true keeps the body's own vertical speed, so gravity goes on holding the kart to the
    // road.
    cart->SetVelocity(s.forward * speed + s.right * (lane - lateral) * 3.0f, true);
  }
};

class CartTest : public KartFixture {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, so that it is already in force when the game is built.
    enterPreGame = true;  // these karts drive from their first frame: no grid hold for them
    KartFixture::SetUp();
  }
};

// Records the worst gap, sink and sideways drift over the whole ride and judges them at the end,
// so a single bounce at any step is enough to fail.
TEST_F(CartTest, AKartWithASetVelocityRidesTheRoadWithoutBouncing) {
  struct Track {
    const char* name;
    std::vector<rk::SplinePoint> points;
  };
  const Track tracks[] = {{"straight", {rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 150}), rk::SplinePoint({0, 0, 300})}},
                          {"curved", {rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 40}), rk::SplinePoint({15, 1, 85}),
                                      rk::SplinePoint({50, 3, 110}), rk::SplinePoint({90, 2, 105}),
                                      rk::SplinePoint({115, 0, 75}), rk::SplinePoint({120, -2, 35}),
                                      rk::SplinePoint({140, -1, 0}), rk::SplinePoint({175, 1, -15}),
                                      rk::SplinePoint({210, 2, 0})}}};
  for (const Track& t : tracks) {
    rk::SplinePath& path = BuildTrack(t.points);
    Cart& cart = SpawnKart<LaneDriver>(path.EvaluatePosition(0.01) + rk::Vec3(0.0f, 0.02f, 0.0f));
    cart.SetActive(true, false, true);
    Frames(20);  // settle onto the road
    float worstHeight = 0.0f, worstSink = 0.0f, worstLateral = 0.0f;
    // At 15 units a second, 1000 frames cover about 250 units, so on the straight track of 300 the
    // step limit ends the ride, well past the half asked for below.
    for (int step = 0; step < 1000; ++step) {
      engine.Frame(kFrame);
      const rk::Vec3 p = cart.rigidbody->position();
      const rk::SplineSample s = path.Project(p);
      // Stops short of the end, where the road runs out and the ray below would find nothing.
      if (s.percent > 0.98) break;
      const rk::Vec3 offset = p - s.position;
      // Gap between the kart's sphere (radius 0.5, centred 0.5 above the body) and the road
      // surface under it, measured against the road's own collider.
      const rk::Vec3 centre = p + rk::Vec3(0.0f, 0.5f, 0.0f);
      rk::RaycastHit hit;
      // The ray looks at the Track layer only, so what it measures is the road and not some other
      // collider below.
      ASSERT_TRUE(rk::Physics::Raycast(centre, rk::Vec::Down, 5.0f, hit, engine.layers().GetMask({"Track"})))
          << t.name << ": no road under the kart at step " << step;
      // Measured along the surface normal, so a slope doesn't count as a gap. On flat road a
      // centre 0.505 above the surface gives 0.005, which passes; a centre at 0.47 gives -0.03,
      // recorded as a sink of 0.03, which fails.
      const float gap = glm::dot(centre - hit.point, hit.normal) - 0.5f;
      worstHeight = std::max(worstHeight, gap);
      worstSink = std::max(worstSink, -gap);
      worstLateral = std::max(worstLateral, std::fabs(glm::dot(offset, s.right)));
    }
    EXPECT_LT(worstHeight, 0.01f) << t.name << ": the kart left the road surface";
    EXPECT_LT(worstSink, 0.02f) << t.name << ": the kart sank into the road";
    EXPECT_LT(worstLateral, 4.5f) << t.name;
    // A kart that stood still would pass the checks above, so it must also have covered half the
    // track.
    EXPECT_GT(path.Project(cart.rigidbody->position()).percent, 0.5) << t.name << ": the kart did not get far";
    // Both go, and a frame runs, before the next track is built, so that the old road can't lie
    // under the next kart.
    engine.Destroy(cart.gameObject());
    engine.Destroy(path.gameObject());
    Frames(1);
  }
}

TEST_F(CartTest, KartsRideEveryAuthoredTrackAtRacingSpeed) {
  const LevelCatalogue catalogue = LevelCatalogue::Load(RAMKART_ASSET_DIR);
  // Without this, an empty catalogue would pass with no track ridden.
  ASSERT_GE(catalogue.levels.size(), 3u);
  for (const LevelData& level : catalogue.levels) {
    rk::SplinePath& path = BuildTrack(level.track.points);
    Cart& cart = SpawnKart<LaneDriver>(path.EvaluatePosition(0.005) + rk::Vec3(0.0f, 0.02f, 0.0f));
    auto* driver = static_cast<LaneDriver*>(cart.cartController());
    // Faster than the driver's default, and on the other side of the centre line.
    driver->speed = 24.0f;
    driver->lane = -2.5f;
    cart.SetActive(true, false, true);
    Frames(20);
    float worstGap = 0.0f;
    // This loop has no stop near the end of the track: 1000 frames at 24 units a second are about
    // 400 units, so each authored track must be longer than that or the ray finds no road.
    for (int step = 0; step < 1000; ++step) {
      engine.Frame(kFrame);
      const rk::Vec3 centre = cart.rigidbody->position() + rk::Vec3(0.0f, 0.5f, 0.0f);
      rk::RaycastHit hit;
      ASSERT_TRUE(rk::Physics::Raycast(centre, rk::Vec::Down, 5.0f, hit, engine.layers().GetMask({"Track"})))
          << level.name << ": off the road at step " << step;
      worstGap = std::max(worstGap, glm::dot(centre - hit.point, hit.normal) - 0.5f);
    }
    EXPECT_LT(worstGap, 0.01f) << level.name;
    engine.Destroy(cart.gameObject());
    engine.Destroy(path.gameObject());
    Frames(1);
  }
}

TEST_F(CartTest, SetVelocityAddsTheBoostAlongTheDirectionAndKeepsTheFall) {
  Cart& cart = SpawnKart<LaneDriver>({0, 5, 0});
  cart.rigidbody->SetVelocity({0.0f, -2.0f, 0.0f});
  cart.accelerationAdditions = 5.0f;
  // The direction has length 5, so an addition of 5 along it adds (3, 4, 0) and gives (6, 8, 0).
  // With true, the vertical part is then replaced by the body's own -2.
  cart.SetVelocity({3.0f, 4.0f, 0.0f}, true);
  const rk::Vec3 v = cart.rigidbody->velocity();
  EXPECT_NEAR(v.x, 6.0f, 1e-4f);
  EXPECT_NEAR(v.y, -2.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
  cart.SetVelocity({3.0f, 4.0f, 0.0f}, false);
  EXPECT_NEAR(cart.rigidbody->velocity().y, 4.0f, 1e-4f);  // its own vertical part, not the boosted one
}

// Counts the frames over which a boost keeps writing a non-zero addition.
int BoostFrames(KartFixture& f, Cart& cart) {
  int frames = 0;
  // The frames == 0 part lets the loop wait for a boost that hasn't written its first value yet.
  // The limit of 600 frames, ten seconds, ends the loop if the addition never returns to zero.
  for (int i = 0; i < 600 && (cart.accelerationAdditions != 0.0f || frames == 0); ++i) {
    // Counted before the frame is run, so the value written by the Boost call itself is included.
    if (cart.accelerationAdditions != 0.0f) ++frames;
    rk::Engine::Get().Frame(1.0f / 60.0f);
  }
  (void)f;
  return frames;
}

TEST_F(CartTest, BoostWithMinusOneLastsTheBoostDurationAndAnInactiveKartIgnoresIt) {
  Cart& cart = SpawnKart<PlayerCartController>({0, 5, 0});
  Frames(1);
  cart.Boost(1.0f, -1.0f, true);  // inactive: nothing, not even the haptic
  EXPECT_EQ(cart.accelerationAdditions, 0.0f);
  EXPECT_EQ(engine.haptics().Count(rk::HapticKind::LightImpact), 0);
  cart.SetActive(true, true, true);
  // A duration of -1 stands for the kart's own boostDuration.
  cart.Boost(1.0f, -1.0f, true);
  EXPECT_FLOAT_EQ(cart.accelerationAdditions, 10.0f);  // first value at t = 0: curve 1 x strength 10
  EXPECT_EQ(engine.haptics().Count(rk::HapticKind::LightImpact), 1);
  const int frames = BoostFrames(*this, cart);
  EXPECT_NEAR(frames, 60, 1);  // boostDuration 1 s
  EXPECT_EQ(cart.accelerationAdditions, 0.0f);
}

TEST_F(CartTest, ANewBoostRestartsTheCurve) {
  Cart& cart = SpawnKart<LaneDriver>({0, 5, 0});
  cart.SetActive(true, true, true);
  cart.Boost(1.0f, 1.0f, false);
  // Half of the one-second boost, by which time the curve has fallen below 0.6 of its start; the
  // second boost must bring it back to the full 10.
  Frames(30);
  EXPECT_LT(cart.accelerationAdditions, 6.0f);
  const std::size_t running = engine.routineCount();
  cart.Boost(1.0f, 1.0f, false);
  EXPECT_FLOAT_EQ(cart.accelerationAdditions, 10.0f);
  EXPECT_EQ(engine.routineCount(), running);  // the old boost was replaced, not joined
}

TEST_F(CartTest, SlowDownDuringFeverOnlyPlaysTheHaptic) {
  Cart& cart = SpawnKart<PlayerCartController>({0, 5, 0});
  cart.SetActive(true, true, true);
  auto* player = dynamic_cast<PlayerCartController*>(cart.cartController());
  ASSERT_NE(player, nullptr);
  player->feverModeActive = true;
  // A marker value: it is neither zero nor anything this slow-down would write, so finding it
  // unchanged after five frames shows that no boost curve ran.
  cart.accelerationAdditions = 3.0f;
  cart.Boost(-0.5f, -1.0f, false);
  EXPECT_EQ(engine.haptics().Count(rk::HapticKind::LightImpact), 1);
  Frames(5);
  EXPECT_FLOAT_EQ(cart.accelerationAdditions, 3.0f);
}

// Overlapping speed changes on the player's kart, each asked for at a frame: a boost (kind
// 'b') or a fever boost ('f') with a strength and a duration in seconds.
struct SpeedChange {
  int frame;
  char kind;
  float strength;
  float duration;
};
struct FovCase {
  const char* name;
  std::vector<SpeedChange> changes;
  int lastWideFrame;  // the lens is wide up to about this frame and never after it; -1: never wide
};

TEST_F(CartTest, TheLensIsWideUntilTheLastSpeedUpEndsWhateverTheOrder) {
  // The last wide frame follows from the start frame and the duration. A boost asked for at frame
  // 30 for 0.25 seconds runs 15 frames, 30 to 44, even though the boost it replaced would have
  // lasted to about 120. A fever boost runs beside an ordinary one instead of being replaced, so
  // the later end counts: fever to 60 and a boost from 30 for 1.5 seconds give 120.
  const FovCase cases[] = {
      // a slower boost replacing a stronger one ends that one: the lens closes with it, and the
      // slow-down's own end leaves it closed
      {"slow-down replaces a boost", {{0, 'b', 1.0f, 2.0f}, {30, 'b', -0.5f, 0.5f}}, 29},
      {"weak short boost replaces a strong long one", {{0, 'b', 2.0f, 2.0f}, {30, 'b', 0.5f, 0.25f}}, 44},
      {"a boost inside a fever boost", {{0, 'f', 1.0f, 2.0f}, {30, 'b', 1.0f, 0.5f}}, 120},
      {"a fever boost inside a boost", {{0, 'b', 1.0f, 2.0f}, {30, 'f', 1.0f, 0.5f}}, 120},
      {"the boost outlasts the fever", {{0, 'f', 1.0f, 1.0f}, {30, 'b', 1.0f, 1.5f}}, 120},
      {"a slow-down during fever", {{0, 'f', 1.0f, 1.0f}, {20, 'b', 1.0f, 2.0f}, {30, 'b', -1.0f, 1.0f}}, 60},
      {"slow-downs alone", {{0, 'b', -1.0f, 0.5f}, {10, 'b', 0.0f, 0.5f}}, -1},
  };
  for (const FovCase& c : cases) {
    Cart& cart = SpawnKart<PlayerCartController>({0, 5, 0});
    cart.SetActive(true, true, true);
    CameraController& cam = engine.CreateObject("Camera").AddComponent<CameraController>();
    // The two widths differ, so comparing the target with speedFOV tells a wide lens from a closed
    // one.
    cam.defaultFOV = cam.targetFOV = 60;
    cam.speedFOV = 72;
    int lastWide = -1;
    bool gap = false;
    for (int frame = 0; frame < 300; ++frame) {
      // Changes are made before the lens is read in the same frame. A slow-down at frame 30
      // therefore closes it at 30 already, and 29 is the last wide frame.
      for (const SpeedChange& s : c.changes)
        if (s.frame == frame) {
          if (s.kind == 'f') cart.FeverBoost(s.strength, s.duration);
          else cart.Boost(s.strength, s.duration, false);
        }
      if (cam.targetFOV == cam.speedFOV) {
        // A wide frame that doesn't directly follow the last wide one means the lens closed and
        // opened again: last wide at 10 and wide again at 12 is a gap. The test for -1 leaves out
        // the first opening.
        gap = gap || (lastWide != frame - 1 && lastWide != -1);
        lastWide = frame;
      }
      EXPECT_EQ(cart.speedingUp(), cam.targetFOV == cam.speedFOV) << c.name << ", frame " << frame;
      Frames(1);
    }
    EXPECT_NEAR(lastWide, c.lastWideFrame, 1) << c.name;
    EXPECT_FALSE(gap) << c.name << ": the lens closed while a speed-up still ran";
    // The 300 frames run well past the longest speed-up here, so the lens must be back at its
    // default.
    EXPECT_EQ(cam.targetFOV, cam.defaultFOV) << c.name;
    engine.Destroy(cam.gameObject());
    engine.Destroy(cart.gameObject());
    Frames(1);
  }
}

TEST_F(CartTest, RocketHitIgnoresASecondHitAndRestoresTheInitialSpeed) {
  Cart& cart = SpawnKart<LaneDriver>({0, 5, 0});
  // The reference and the current value differ on purpose, so the end of the stun shows which of
  // them is restored.
  cart.initialAcceleration = 20.0f;
  cart.acceleration = 26.0f;  // boosted above its reference when hit
  cart.OnRocketHit();
  EXPECT_TRUE(cart.isStunnedNow());
  // The hit cuts the current acceleration to a quarter, 6.5 here, and not the reference of 20.
  EXPECT_FLOAT_EQ(cart.acceleration, 26.0f * 0.25f);
  Frames(10);
  // Another marker: a second hit that counted would cut it to a quarter at once. When the stun
  // ends, the 99 must give way to the initial 20.
  cart.acceleration = 99.0f;
  cart.OnRocketHit();  // ignored: one hit at a time
  Frames(90);
  EXPECT_FALSE(cart.isStunnedNow());
  EXPECT_FLOAT_EQ(cart.acceleration, 20.0f);
}

TEST_F(CartTest, ClosingTheGliderWhileItWaitsToOpenLeavesItShutAtScaleZero) {
  Cart& cart = SpawnKart<LaneDriver>({0, 5, 0});
  Frames(1);
  rk::GameObject& glider = *cart.glider;
  cart.ToggleGlider(true);
  Frames(5);  // still inside the 0.25 s open delay
  EXPECT_FALSE(glider.activeSelf());
  // Closing has to cancel the opening that is still waiting, or the glider would appear during the
  // 60 frames that follow, four times the delay.
  cart.ToggleGlider(false);
  Frames(60);
  EXPECT_FALSE(glider.activeSelf());
  EXPECT_EQ(glider.transform().localScale(), rk::Vec3(0.0f));
  // Opening again must still work after the cancelled one, and must grow the glider from zero to
  // its full scale.
  cart.ToggleGlider(true);
  Frames(60);
  EXPECT_TRUE(glider.activeSelf());
  EXPECT_EQ(glider.transform().localScale(), rk::Vec3(2.0f, 1.0f, 1.0f));
}

TEST_F(CartTest, VisualsFollowTheBodyAndHideWithTheTag) {
  Cart& cart = SpawnKart<LaneDriver>({0, 5, 0});
  Frames(3);
  // Compares the distance between visuals and body and not a fixed position, so it doesn't matter
  // where the body has moved by then.
  const rk::Vec3 offset = cart.cartVisuals->transform().position() - cart.rigidbody->position();
  EXPECT_NEAR(glm::length(offset - cart.visualsOffset), 0.0f, 1e-4f);
  cart.ToggleVisibility(false);
  EXPECT_FALSE(cart.cartVisuals->activeSelf());
}

}  // namespace
}  // namespace game::test
