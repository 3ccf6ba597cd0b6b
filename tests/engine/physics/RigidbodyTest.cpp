// Bodies: gravity, resting on a floor, teleports through the transform, kinematic moves, forces,
// frozen rotation, clones and scale.
#include "PhysicsFixture.h"

namespace rk::test {
namespace {

using RigidbodyTest = PhysicsFixture;

// Runs the drop in two stages, one during free fall and one after landing, so a wrong fall speed
// and a wrong resting height fail separately.
TEST_F(RigidbodyTest, FallsUnderGravityAndComesToRestOnTheFloor) {
  CreateFloor(0.0f);
  GameObject& box = CreateBox({0.0f, 5.0f, 0.0f});
  auto& rb = *box.GetComponent<Rigidbody>();

  Step(30);  // half a second of free fall: about 5 - g t² / 2
  // The formula gives about 3.77. Updating velocity before position at 60 steps a second falls
  // 9.81 / 3600 × 465 ≈ 1.27 instead of 1.23, so the tolerance has to leave room for the stepping
  // error.
  EXPECT_NEAR(box.transform().position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
  EXPECT_LT(rb.velocity().y, -4.0f);

  Step(150);
  // The unit box rests with its centre half its height above the floor's top at y = 0.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(Magnitude(rb.velocity()), 0.0f, 0.01f);
  EXPECT_NEAR(rb.position().y, box.transform().position().y, 1e-5f);
}

// Two spheres that differ in the gravity flag share one world, so the floating one shows that the
// flag acts per body. There is no floor, so nothing stops the fall during the measured second.
TEST_F(RigidbodyTest, GravityIsGlobalAndSettableAndABodyCanIgnoreIt) {
  GameObject& falling = CreateSphere({0.0f, 10.0f, 0.0f});
  GameObject& floating = CreateSphere({5.0f, 10.0f, 0.0f});
  floating.GetComponent<Rigidbody>()->SetUseGravity(false);
  world.SetGravity({0.0f, -20.0f, 0.0f});
  EXPECT_EQ(Physics::gravity(), Vec3(0.0f, -20.0f, 0.0f));

  Step(60);
  // 60 steps make one second, so 20 m/s² gives about -20 m/s.
  EXPECT_NEAR(falling.GetComponent<Rigidbody>()->velocity().y, -20.0f, 0.5f);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
}

TEST_F(RigidbodyTest, MovingTheTransformFromCodeTeleportsTheBodyKeepingItsVelocity) {
  GameObject& ball = CreateSphere({0.0f, 0.0f, 0.0f});
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({1.0f, 0.0f, 0.0f});
  Step(1);
  // Written between steps, this has to be taken as a new pose and not as motion: 50 m in one step
  // would otherwise read as roughly 3000 m/s.
  ball.transform().SetPosition({50.0f, 3.0f, 0.0f});
  Step(1);
  // The step takes over the new pose first and then moves the body by its kept velocity, 1 m/s ×
  // kStep, so x ends at about 50.017.
  EXPECT_NEAR(ball.transform().position().x, 50.0f + kStep, 1e-4f);
  EXPECT_NEAR(rb.position().y, 3.0f, 1e-5f);
  EXPECT_EQ(rb.velocity(), Vec3(1.0f, 0.0f, 0.0f));

  rb.SetPosition({-5.0f, 0.0f, 0.0f});  // at once, transform included
  EXPECT_EQ(ball.transform().position(), Vec3(-5.0f, 0.0f, 0.0f));
  RaycastHit hit;
  // No step runs after SetPosition, so this also checks that queries see the new pose immediately.
  ASSERT_TRUE(Physics::Raycast({-5.0f, 10.0f, 0.0f}, Vec::Down, 20.0f, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsMovePositionAndPushesDynamicBodies) {
  CreateFloor(0.0f);
  GameObject& pusher = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Pusher");
  auto& kin = *pusher.GetComponent<Rigidbody>();
  kin.SetKinematic(true);
  // The crate's near face is at x = 1.0 and the pusher's at 0.5, so the pusher crosses a 0.5 m gap
  // before it touches.
  GameObject& crate = CreateBox({1.5f, 0.5f, 0.0f}, Vec3(1.0f), true, "Crate");
  Step(10);
  const float startX = crate.transform().position().x;

  for (int i = 1; i <= 60; ++i) {
    // Each call sets the target for the next step, so it is repeated before every Step. 0.05 m a
    // step is 3 m/s.
    kin.MovePosition({static_cast<float>(i) * 0.05f, 0.5f, 0.0f});
    Step(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 3.0f, 1e-4f);
  // The pusher's front face ends at 3.5, which puts the crate's centre at 4.0 or beyond, at least
  // 2.5 from its start. The bound of 2.0 leaves slack for contact overlap.
  EXPECT_GT(crate.transform().position().x, startX + 2.0f);  // shoved ahead of the pusher
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-5f);  // gravity never moves it
}

// Karts held on the grid: kinematic bodies standing still, touching triggers, step after step. The
// world stays as it was (contacts and their stays included) and sees every change made meanwhile.
TEST_F(RigidbodyTest, KinematicBodiesStandingStillKeepTheirContactsAndSeeEveryChange) {
  CreateFloor(0.0f);
  GameObject& pad = CreateBox({0.0f, 0.5f, 0.0f}, {2.0f, 2.0f, 2.0f}, false, "Pad");
  pad.GetComponent<BoxCollider>()->SetTrigger(true);
  GameObject& kart = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Kart");
  auto& log = kart.AddComponent<ContactRecorder>();
  auto& rb = *kart.GetComponent<Rigidbody>();
  // Set before the first step, so gravity has no chance to move the kart off its height.
  rb.SetKinematic(true);

  Step(30);
  EXPECT_EQ(log.Count("TriggerEnter Pad"), 1);
  EXPECT_EQ(log.Count("TriggerStay Pad"), 29);  // one each step after the enter
  EXPECT_EQ(kart.transform().position(), Vec3(0.0f, 0.5f, 0.0f));

  rb.SetVelocity({3.0f, 0.0f, 0.0f});  // a kinematic body's velocity is its move in the step: none
  Step(1);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));
  EXPECT_EQ(kart.transform().position(), Vec3(0.0f, 0.5f, 0.0f));

  rb.MovePosition({0.1f, 0.5f, 0.0f});
  Step(1);
  EXPECT_NEAR(kart.transform().position().x, 0.1f, 1e-6f);
  // Velocity is the distance moved over the step time: 0.1 m in 1/60 s is about 6 m/s.
  EXPECT_NEAR(rb.velocity().x, 0.1f / kStep, 1e-2f);
  // With no new target the body stands still again, and its velocity must fall back to zero
  // instead of keeping the last move's value.
  Step(5);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));

  pad.transform().SetPosition({10.0f, 0.5f, 0.0f});  // the trigger moved away by code
  Step(1);
  EXPECT_EQ(log.Count("TriggerExit Pad"), 1);
  Step(30);
  // The count is a running total, so 1 means the pad was not entered a second time after the exit.
  EXPECT_EQ(log.Count("TriggerEnter Pad"), 1);

  kart.transform().SetPosition({0.0f, 3.0f, 0.0f});  // lifted, then let go
  Step(10);
  // The body turns dynamic where it stands. Any speed left from the earlier moves would show up as
  // sideways drift in the x check below. The 2.5 m fall takes about 43 steps, well within the 120.
  rb.SetKinematic(false);
  Step(120);
  EXPECT_NEAR(kart.transform().position().y, 0.5f, 0.01f);  // fell onto the floor
  EXPECT_NEAR(kart.transform().position().x, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirNamesSay) {
  struct Row {
    ForceMode mode;
    Vec3 velocityAfterOneStep;
  };
  // A mass other than 1 separates the modes that divide by mass from those that don't: the rows
  // expect 0.05, 0.1, 3 and 6 m/s.
  const float mass = 2.0f;
  const Row rows[] = {
      {ForceMode::Force, {6.0f / mass * kStep, 0.0f, 0.0f}},
      {ForceMode::Acceleration, {6.0f * kStep, 0.0f, 0.0f}},
      {ForceMode::Impulse, {6.0f / mass, 0.0f, 0.0f}},
      {ForceMode::VelocityChange, {6.0f, 0.0f, 0.0f}},
  };
  float x = 0.0f;
  for (const Row& row : rows) {
    // Earlier balls stay in the world, so each new one starts 10 m further along to keep them from
    // touching.
    GameObject& ball = CreateSphere({x += 10.0f, 100.0f, 0.0f});
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetMass(mass);
    rb.AddForce({6.0f, 0.0f, 0.0f}, row.mode);
    Step(1);
    EXPECT_NEAR(rb.velocity().x, row.velocityAfterOneStep.x, 1e-4f) << static_cast<int>(row.mode);
    Step(1);  // forces last one step only
    EXPECT_NEAR(rb.velocity().x, row.velocityAfterOneStep.x, 1e-4f) << static_cast<int>(row.mode);
  }
}

TEST_F(RigidbodyTest, FrozenRotationKeepsABodyUprightWhenHitOffCentre) {
  CreateFloor(0.0f);
  GameObject& kart = CreateBox({0.0f, 0.5f, 0.0f}, {2.0f, 1.0f, 1.0f}, true, "Kart");
  kart.GetComponent<Rigidbody>()->SetFreezeRotation(true);
  // The control: an equal box without the freeze. If the balls missed or hit too softly, the last
  // check would fail instead of the test passing for nothing.
  GameObject& free = CreateBox({0.0f, 0.5f, 5.0f}, {2.0f, 1.0f, 1.0f}, true, "Free");
  Step(5);
  for (GameObject* target : {&kart, &free}) {
    const Vec3 p = target->transform().position();
    // 0.9 along a half-width of 1.0 strikes close to the box's end, which gives the hit a long
    // lever for turning it.
    GameObject& ball = CreateSphere(p + Vec3(0.9f, 0.0f, -3.0f), 0.3f);
    ball.GetComponent<Rigidbody>()->SetMass(5.0f);
    ball.GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 30.0f});
  }
  Step(60);
  EXPECT_LT(Angle(kart.transform().rotation(), kIdentity), 0.01f);
  EXPECT_EQ(kart.GetComponent<Rigidbody>()->angularVelocity(), Vec3(0.0f));
  EXPECT_GT(Angle(free.transform().rotation(), kIdentity), 1.0f);
}

TEST_F(RigidbodyTest, ClonesJoinTheWorldWithTheirAuthoredSettingsButTemplatesDoNot) {
  CreateFloor(0.0f);
  GameObject& prototype = engine.CreateTemplate("Kart");
  prototype.AddComponent<BoxCollider>(Vec3(1.0f));
  auto& proto = prototype.AddComponent<Rigidbody>();
  proto.SetMass(3.0f);
  proto.SetFreezeRotation(true);
  // The template's collider and body are both left out of the counts, although its components are
  // already added and configured.
  EXPECT_EQ(world.bodyCount(), 0u);
  EXPECT_EQ(world.colliderCount(), 1u);  // the floor

  GameObject& a = engine.Instantiate(prototype, {0.0f, 3.0f, 0.0f}, kIdentity);
  GameObject& b = engine.Instantiate(prototype, {5.0f, 3.0f, 0.0f}, kIdentity);
  EXPECT_EQ(world.bodyCount(), 2u);
  Step(120);
  for (GameObject* g : {&a, &b}) {
    const auto* rb = g->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_NEAR(g->transform().position().y, 0.5f, 0.01f);
  }
  // The clones fell but the template's own transform must not have moved with them.
  EXPECT_EQ(prototype.transform().position(), Vec3(0.0f));
}

TEST_F(RigidbodyTest, ShapesTakeTheTransformScaleAndFieldsSetAfterAddComponent) {
  GameObject& box = engine.CreateObject("Box");
  box.transform().SetLocalScale({2.0f, 3.0f, 2.0f});
  auto& collider = box.AddComponent<BoxCollider>();
  collider.SetSize({1.0f, 2.0f, 1.0f});  // set after the collider joined: still used from the start
  collider.SetCenter({0.0f, 1.0f, 0.0f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 20.0f, 0.0f}, Vec::Down, Physics::kInfinity, hit));
  EXPECT_NEAR(hit.point.y, 6.0f, 1e-4f);  // (centre 1 + half height 1) × scale 3
  ASSERT_TRUE(Physics::Raycast({20.0f, 1.0f, 0.0f}, Vec::Left, Physics::kInfinity, hit));
  // The half width 0.5 × scale 2 puts the right face at x = 1. The ray runs at y = 1, inside the
  // box's height of 0 to 6.
  EXPECT_NEAR(hit.point.x, 1.0f, 1e-4f);

  collider.SetSize({1.0f, 4.0f, 1.0f});  // changed later: rebuilt at the next step
  Step(1);
  ASSERT_TRUE(Physics::Raycast({0.0f, 20.0f, 0.0f}, Vec::Down, Physics::kInfinity, hit));
  // (centre 1 + half height 2) × scale 3 = 9.
  EXPECT_NEAR(hit.point.y, 9.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ChildCollidersFormOneBodyThatMovesTheWholeTree) {
  CreateFloor(0.0f);
  GameObject& kart = engine.CreateObject("Kart");
  kart.transform().SetPosition({0.0f, 3.0f, 0.0f});
  // The body is added before its children have colliders, so they have to join it as they appear.
  kart.AddComponent<Rigidbody>();
  GameObject& body = engine.CreateObject("Body", &kart.transform());
  body.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
  body.AddComponent<BoxCollider>(Vec3(1.0f));
  GameObject& nose = engine.CreateObject("Nose", &kart.transform());
  nose.transform().SetLocalPosition({0.0f, 0.5f, 1.0f});
  nose.AddComponent<SphereCollider>(0.5f);
  Step(120);
  // Lowest point of both colliders is 0 below the kart's origin.
  EXPECT_NEAR(kart.transform().position().y, 0.0f, 0.02f);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(body.GetComponent<BoxCollider>()->attachedRigidbody(), kart.GetComponent<Rigidbody>());
}

TEST_F(RigidbodyTest, ACollidersBodyIsFoundAgainWhenItIsReparentedOrTheBodyGoes) {
  GameObject& kart = engine.CreateObject("Kart");
  kart.transform().SetPosition({0.0f, 10.0f, 0.0f});
  auto& rb = kart.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  GameObject& bumper = CreateBox({5.0f, 10.0f, 0.0f}, Vec3(1.0f), false, "Bumper");
  Step(1);
  EXPECT_EQ(bumper.GetComponent<Collider>()->attachedRigidbody(), nullptr);

  // This form of SetParent keeps the world pose, so the bumper stays at (5, 10, 0) and the rays
  // below can look for it at x = 5.
  bumper.transform().SetParent(&kart.transform());
  rb.SetVelocity({0.0f, 0.0f, 3.0f});
  Step(60);
  EXPECT_EQ(bumper.GetComponent<Collider>()->attachedRigidbody(), &rb);
  RaycastHit hit;
  // 60 steps at 3 m/s carry the bumper to z = 3, though the velocity was given to its parent's
  // body.
  ASSERT_TRUE(Physics::Raycast({5.0f, 20.0f, 3.0f}, Vec::Down, 20.0f, hit));
  EXPECT_EQ(hit.rigidbody, &rb);

  rb.SetEnabled(false);  // its colliders stay where they are, as static colliders
  ASSERT_TRUE(Physics::Raycast({5.0f, 20.0f, 3.0f}, Vec::Down, 20.0f, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.gameObject(), &bumper);
}

}  // namespace
}  // namespace rk::test
