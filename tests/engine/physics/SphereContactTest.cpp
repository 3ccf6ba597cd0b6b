// Moving spheres meeting fast (karts ramming, side, rear and head-on) stop where they meet within
// the step: they go at most the allowed overlap into each other, the touch is reported, and once
// nobody pushes they stand apart.
#include <cmath>

#include "PhysicsFixture.h"

namespace rk::test {
namespace {

/// How far two karts may close into each other within a step before the contacts stop them.
constexpr float kAllowedOverlap = 0.03f;

/// Drives its body the way the kart controllers do: sets the velocity before every physics step.
class Driver : public Component {
  RK_COMPONENT(Driver)

 public:
  Vec3 velocity{0.0f};
  void FixedUpdate() override {
    if (Rigidbody* rb = gameObject().GetComponent<Rigidbody>()) rb->SetVelocity(velocity);
  }
};

class SphereContactTest : public PhysicsFixture {
 protected:
  static constexpr int kKarts = 11;
  static constexpr float kRadius = 0.5f;

  void SetUp() override {
    world.SetSphereContacts({.enabled = true, .overlap = kAllowedOverlap, .reach = 0.3f});
    world.MeasurePenetration(kKarts, kKarts);
  }

  Driver& Kart(const Vec3& position, const std::string& name) {
    GameObject& go = CreateSphere(position, kRadius, true, name);
    go.SetLayer(kKarts);
    Rigidbody& rb = *go.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetFreezeRotation(true);
    return go.AddComponent<Driver>();
  }

  static float Gap(const Driver& a, const Driver& b) {
    return glm::length(a.transform().position() - b.transform().position()) - 2.0f * kRadius;
  }
};

struct Ram {
  const char* name;
  Vec3 startA, startB;  ///< set so that, unstopped, the last step before they meet ends deep inside
  Vec3 velocityA, velocityB;
};
const Ram kRams[] = {
    {"side", {-1.4f, 1.0f, 0.0f}, {1.6f, 1.0f, 0.0f}, {9.0f, 0.0f, 24.0f}, {-7.0f, 0.0f, 24.0f}},
    {"rear", {0.0f, 1.0f, 0.0f}, {0.1f, 1.0f, 2.95f}, {0.0f, 0.0f, 32.0f}, {0.0f, 0.0f, 18.0f}},
    {"head-on", {0.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 2.8f}, {0.0f, 0.0f, 22.0f}, {0.0f, 0.0f, -22.0f}},
};

TEST_F(SphereContactTest, KartsRammingAtRaceSpeedsStopWhereTheyMeetAndThenStandApart) {
  for (const Ram& ram : kRams) {
    SCOPED_TRACE(ram.name);
    world.MeasurePenetration(kKarts, kKarts);
    Driver& a = Kart(ram.startA, "A");
    Driver& b = Kart(ram.startB, "B");
    auto& log = a.gameObject().AddComponent<ContactRecorder>();
    a.velocity = ram.velocityA;
    b.velocity = ram.velocityB;
    Step(30);  // half a second of pressing into each other
    EXPECT_LE(world.deepestPenetration(), kAllowedOverlap + 0.01f);
    EXPECT_GT(log.Count("CollisionEnter"), 0) << "the touch is reported (kills and bumps need it)";
    // Then both drive on at one speed: the contact pushes them apart, and they stay so.
    a.velocity = b.velocity = Vec3(0.0f, 0.0f, 20.0f);
    Step(30);
    EXPECT_GE(Gap(a, b), -0.005f);
    EXPECT_LE(world.deepestPenetration(), kAllowedOverlap + 0.01f);
    engine.Destroy(a.gameObject());
    engine.Destroy(b.gameObject());
    Step(1);
  }
}

TEST_F(SphereContactTest, WithoutThemTheSameRamsGoDeep) {
  // What the game had: contacts only from where the bodies stood before the step.
  world.SetSphereContacts({});
  for (const Ram& ram : kRams) {
    SCOPED_TRACE(ram.name);
    world.MeasurePenetration(kKarts, kKarts);
    Driver& a = Kart(ram.startA, "A");
    Driver& b = Kart(ram.startB, "B");
    a.velocity = ram.velocityA;
    b.velocity = ram.velocityB;
    Step(30);
    EXPECT_GT(world.deepestPenetration(), 0.12f);
    engine.Destroy(a.gameObject());
    engine.Destroy(b.gameObject());
    Step(1);
  }
}

TEST_F(SphereContactTest, AKartPushedByAThirdStopsAtTheOneAhead) {
  // Three in a row, the two ahead touching and slow; the last rams the pile at 30 m/s.
  Driver& front = Kart({0.0f, 1.0f, 2.0f}, "Front");
  Driver& middle = Kart({0.0f, 1.0f, 1.0f}, "Middle");
  Driver& back = Kart({0.0f, 1.0f, -1.5f}, "Back");
  front.velocity = middle.velocity = Vec3(0.0f, 0.0f, 5.0f);
  back.velocity = Vec3(0.0f, 0.0f, 30.0f);
  Step(30);
  EXPECT_LE(world.deepestPenetration(), kAllowedOverlap + 0.01f);
}

}  // namespace
}  // namespace rk::test
