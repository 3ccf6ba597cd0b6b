// A moving body that has come to rest may sleep (it is left out of the steps); whatever moves it,
// or changes near it, wakes it, so a sleeping body never hovers or ignores what it is given.
#include "PhysicsFixture.h"

namespace rk::test {
namespace {

class SleepTest : public PhysicsFixture {
 protected:
  /// A block dropped on a floor and left long enough to fall asleep, and a second floor far away.
  void SetUp() override {
    floor = &CreateFloor(0.0f, {20.0f, 1.0f, 20.0f});
    ball = &CreateBox({0.0f, 0.55f, 0.0f});
    farFloor = &CreateFloor(0.0f, {4.0f, 1.0f, 4.0f}, "FarFloor");
    farFloor->transform().SetPosition({50.0f, -0.5f, 0.0f});
    Step(240);  // four seconds: at rest for well over Bullet's two
    rest = ball->transform().position();
    ASSERT_NEAR(rest.y, 0.5f, 0.02f);
  }
  [[nodiscard]] float Drop(int steps) {
    Step(steps);
    return rest.y - ball->transform().position().y;
  }

  GameObject* floor = nullptr;
  GameObject* farFloor = nullptr;
  GameObject* ball = nullptr;
  Vec3 rest{0.0f};
};

TEST_F(SleepTest, AtRestItStaysPut) { EXPECT_NEAR(Drop(120), 0.0f, 1e-4f); }

TEST_F(SleepTest, TheFloorGoingWakesIt) {
  floor->SetActive(false);
  EXPECT_GT(Drop(20), 0.1f);
}

TEST_F(SleepTest, TheFloorMovingAwayWakesIt) {
  floor->transform().SetPosition({30.0f, -0.5f, 0.0f});
  EXPECT_GT(Drop(20), 0.1f);
}

TEST_F(SleepTest, SomethingFarAwayChangingLeavesItAsleep) {
  // (It would stay put awake as well; what matters is that nothing breaks.)
  farFloor->SetActive(false);
  EXPECT_NEAR(Drop(30), 0.0f, 1e-4f);
}

TEST_F(SleepTest, AVelocityAForceOrGravityWakesIt) {
  auto& rb = *ball->GetComponent<Rigidbody>();
  rb.SetVelocity({3.0f, 0.0f, 0.0f});
  Step(10);
  EXPECT_GT(ball->transform().position().x, 0.2f);

  Step(300);  // asleep again
  const float x = ball->transform().position().x;
  rb.AddForce({0.0f, 0.0f, 3.0f}, ForceMode::VelocityChange);
  Step(10);
  EXPECT_GT(ball->transform().position().z, 0.2f);
  EXPECT_NEAR(ball->transform().position().x, x, 0.05f);

  Step(300);
  world.SetGravity({0.0f, 9.81f, 0.0f});
  Step(20);
  EXPECT_GT(ball->transform().position().y, rest.y + 0.1f);
}

}  // namespace
}  // namespace rk::test
