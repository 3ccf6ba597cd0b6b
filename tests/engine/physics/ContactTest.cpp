// Contact and trigger dispatch: order, records, relays to the body's object, objects that leave
// the world, and callbacks that destroy or deactivate.
#include "PhysicsFixture.h"

namespace rk::test {
namespace {

using ContactTest = PhysicsFixture;
using Log = std::vector<std::string>;

TEST_F(ContactTest, TriggerReportsEnterStayExitOnBothSidesWithoutPushing) {
  GameObject& pad = CreateBox({5.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, false, "Pad");
  pad.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& padLog = pad.AddComponent<ContactRecorder>();
  GameObject& kart = CreateSphere({0.0f, 0.0f, 0.0f}, 0.5f, true, "Kart");
  auto& kartLog = kart.AddComponent<ContactRecorder>();
  auto& rb = *kart.GetComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({6.0f, 0.0f, 0.0f});

  Step(120);  // passes right through: x 0 -> 12
  EXPECT_NEAR(rb.velocity().x, 6.0f, 1e-5f);
  EXPECT_NEAR(kart.transform().position().x, 12.0f, 0.01f);
  EXPECT_EQ(padLog.Folded(), (Log{"TriggerEnter Kart", "TriggerStay Kart", "TriggerExit Kart"}));
  EXPECT_EQ(kartLog.Folded(), (Log{"TriggerEnter Pad", "TriggerStay Pad", "TriggerExit Pad"}));
  // Inside from x = 3.5 to 6.5 (0.5 s): one enter, then a stay for each later step inside.
  EXPECT_EQ(padLog.Count("TriggerEnter"), 1);
  EXPECT_NEAR(padLog.Count("TriggerStay"), 29, 2);
  EXPECT_EQ(padLog.collisions.size(), 0u);
}

/// Counts its stays, and says it hears them only while `listening` (as a relay with no listener).
class StayCounter : public Component {
  RK_COMPONENT(StayCounter)

 public:
  bool listening = false;
  int enters = 0, stays = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerStay(Collider&) override { ++stays; }
  [[nodiscard]] bool HearsStays(bool trigger) const override { return trigger && listening; }
};

// The stays of a contact nobody on either side hears are left out; the enter still comes, and
// the stays come again as soon as someone listens.
TEST_F(ContactTest, StaysGoOnlyWhereSomeoneHearsThem) {
  GameObject& pad = CreateBox({0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f}, false, "Pad");
  pad.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& counter = pad.AddComponent<StayCounter>();
  GameObject& kart = CreateSphere({0.0f, 0.0f, 0.0f}, 0.5f, true, "Kart");
  kart.GetComponent<Rigidbody>()->SetUseGravity(false);

  Step(10);
  EXPECT_EQ(counter.enters, 1);
  EXPECT_EQ(counter.stays, 0);
  counter.listening = true;
  Step(10);
  EXPECT_EQ(counter.stays, 10);
  // A recorder on the other side hears its stays whatever the counter says.
  counter.listening = false;
  auto& kartLog = kart.AddComponent<ContactRecorder>();
  Step(5);
  EXPECT_EQ(kartLog.Count("TriggerStay"), 5);
  EXPECT_EQ(counter.stays, 15);  // delivered to both sides once one hears them
}

// A sphere meets a trigger box once it comes within the contact offset (1 cm) of the box's
// solid: the box grown by its collision margin (4 cm), which rounds its edges and corners. (Off
// a face square to the axes the bounding boxes must overlap first, so the cases there touch.)
TEST_F(ContactTest, ASphereMeetsATriggerBoxWithinTheContactOffsetOfItsRoundedSolid) {
  const float rounded = 0.04f * (std::sqrt(3.0f) - 1.0f);  // how far a corner's rounding cuts in
  const Vec3 corner = Normalized(Vec3(1.0f));
  const Vec3 diagonal = Normalized(Vec3(1.0f, 0.0f, 1.0f));
  struct Case {
    const char* what;
    Vec3 centre;  ///< the sphere's (radius 0.5); the box is 2 x 2 x 2 at the origin
    float yaw;    ///< of the box, degrees
    bool meets;
  };
  const Case cases[] = {
      {"barely into a face", {1.495f, 0.0f, 0.0f}, 0.0f, true},
      {"just beyond a face", {1.53f, 0.0f, 0.0f}, 0.0f, false},
      {"within a face of a turned box", diagonal * 1.505f, 45.0f, true},
      {"beyond a face of a turned box", diagonal * 1.53f, 45.0f, false},
      {"near the corner's rounding", Vec3(0.96f) + corner * (0.545f), 0.0f, true},
      {"beyond the corner's rounding", Vec3(1.0f) + corner * (0.505f + rounded + 0.02f), 0.0f, false},
      {"centre inside the box", {0.3f, -0.2f, 0.1f}, 0.0f, true},
      {"below the box", {0.0f, -1.52f, 0.0f}, 0.0f, false},
  };
  // Every case at once, far apart from the others.
  struct Made {
    ContactRecorder* zone;
    ContactRecorder* ball;
    Vec3 centre;
  };
  std::vector<Made> made;
  float x = 0.0f;
  for (const Case& c : cases) {
    const Vec3 at(x += 50.0f, 0.0f, 0.0f);
    GameObject& zone = CreateBox(at, Vec3(2.0f), false, "Zone");
    zone.transform().SetRotation(Euler(0.0f, c.yaw, 0.0f));
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject& ball = CreateSphere(at + c.centre, 0.5f, true, "Ball");
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    made.push_back({&zone.AddComponent<ContactRecorder>(), &ball.AddComponent<ContactRecorder>(), at + c.centre});
  }
  Step(3);
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(made[i].zone->Count("TriggerEnter Ball"), c.meets ? 1 : 0);
    EXPECT_EQ(made[i].ball->Count("TriggerEnter Zone"), c.meets ? 1 : 0);
    EXPECT_EQ(made[i].ball->collisions.size(), 0u);
    // A trigger never pushes.
    EXPECT_LT(glm::distance(made[i].ball->transform().position(), made[i].centre), 1e-5f);
  }
}

// The same pair with a solid box still collides and pushes: only trigger pairs take the shortcut.
TEST_F(ContactTest, ASphereFallingOnASolidBoxStillLandsOnIt) {
  GameObject& block = CreateBox({0.0f, 0.0f, 0.0f}, Vec3(2.0f), false, "Block");
  auto& blockLog = block.AddComponent<ContactRecorder>();
  GameObject& ball = CreateSphere({0.2f, 3.0f, -0.1f}, 0.5f, true, "Ball");
  Step(90);
  EXPECT_EQ(blockLog.Count("CollisionEnter Ball"), 1);
  EXPECT_NEAR(ball.transform().position().y, 1.5f, 0.05f);
}

TEST_F(ContactTest, CollisionRecordsNameTheOtherObjectItsTagAndTheContactPoints) {
  GameObject& floor = CreateFloor(0.0f);
  floor.tag = "Ground";
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  GameObject& ball = CreateSphere({1.0f, 3.0f, 2.0f}, 0.5f, true, "Ball");
  ball.tag = "Player";
  auto& ballLog = ball.AddComponent<ContactRecorder>();
  Step(90);

  ASSERT_GE(ballLog.collisions.size(), 2u);
  EXPECT_EQ(ballLog.log.front(), "CollisionEnter Floor");
  const Collision& first = ballLog.collisions.front();
  EXPECT_EQ(first.tag(), "Ground");
  EXPECT_EQ(first.rigidbody, nullptr);
  EXPECT_EQ(first.collider, floor.GetComponent<BoxCollider>());
  EXPECT_GT(first.relativeVelocity.y, 3.0f);  // the floor rushes up at the falling ball
  ASSERT_GE(first.contactCount(), 1);
  EXPECT_NEAR(first.GetContact(0).point.x, 1.0f, 0.05f);
  EXPECT_NEAR(first.GetContact(0).point.y, 0.0f, 0.05f);
  EXPECT_NEAR(first.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the floor toward the ball
  EXPECT_EQ(ballLog.Folded(), (Log{"CollisionEnter Floor", "CollisionStay Floor"}));

  const Collision& seenByFloor = floorLog.collisions.front();
  EXPECT_EQ(seenByFloor.tag(), "Player");
  EXPECT_EQ(seenByFloor.rigidbody, ball.GetComponent<Rigidbody>());
  EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1.0f, 1e-3f);

  ball.GetComponent<Rigidbody>()->SetPosition({1.0f, 10.0f, 2.0f});
  Step(1);
  EXPECT_EQ(ballLog.log.back(), "CollisionExit Floor");
  EXPECT_EQ(floorLog.log.back(), "CollisionExit Ball");
  EXPECT_EQ(ballLog.collisions.back().contactCount(), 0);
  Step(5);
  EXPECT_EQ(ballLog.log.back(), "CollisionExit Floor");
}

TEST_F(ContactTest, AChildColliderReportsToItsOwnObjectAndToTheBodysObject) {
  GameObject& floor = CreateFloor(0.0f);
  (void)floor;
  GameObject& kart = engine.CreateObject("Kart");
  kart.transform().SetPosition({0.0f, 2.0f, 0.0f});
  kart.AddComponent<Rigidbody>();
  auto& kartLog = kart.AddComponent<ContactRecorder>();
  GameObject& hull = engine.CreateObject("Hull", &kart.transform());
  hull.AddComponent<BoxCollider>(Vec3(1.0f));
  auto& hullLog = hull.AddComponent<ContactRecorder>();
  GameObject& sensor = engine.CreateObject("Sensor", &kart.transform());
  sensor.AddComponent<SphereCollider>(3.0f).SetTrigger(true);  // rides on the body, never touches it
  auto& sensorLog = sensor.AddComponent<ContactRecorder>();
  GameObject& coin = CreateSphere({0.0f, 0.5f, 2.0f}, 0.3f, false, "Coin");
  coin.GetComponent<SphereCollider>()->SetTrigger(true);

  Step(60);
  EXPECT_EQ(hullLog.log.front(), "CollisionEnter Floor");
  EXPECT_EQ(kartLog.Count("CollisionEnter Floor"), 1);
  EXPECT_EQ(sensorLog.Count("TriggerEnter Coin"), 1);
  EXPECT_EQ(sensorLog.Count("TriggerEnter Floor"), 1);  // a body's trigger meets static colliders too
  EXPECT_EQ(sensorLog.Count("TriggerEnter Hull"), 0);
  EXPECT_EQ(kartLog.Count("TriggerEnter Coin"), 1);
  EXPECT_EQ(hullLog.Count("TriggerEnter Coin"), 0);
}

TEST_F(ContactTest, DispatchFollowsTheOrderCollidersJoinedTheWorld) {
  CreateFloor(0.0f);
  Log order;
  float x = 0.0f;
  for (const char* name : {"C", "A", "B"}) {
    GameObject& ball = CreateSphere({x += 3.0f, 2.0f, 0.0f}, 0.5f, true, name);
    ball.AddComponent<ContactRecorder>().onEvent = [&order, &ball](const std::string& e, GameObject&) {
      if (e == "CollisionEnter") order.push_back(ball.name);
    };
  }
  Step(60);
  // Every pair is (floor, ball), the floor having joined first; pairs go by the ball's joining.
  EXPECT_EQ(order, (Log{"C", "A", "B"}));
}

TEST_F(ContactTest, ADeactivatedObjectLeavesTheWorldAtOnceAndEndsItsContacts) {
  GameObject& floor = CreateFloor(0.0f);
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  GameObject& box = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Box");
  auto& boxLog = box.AddComponent<ContactRecorder>();
  GameObject& zone = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(3.0f), false, "Zone");
  zone.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactRecorder>();
  Step(10);
  ASSERT_EQ(floorLog.log.back(), "CollisionStay Box");
  ASSERT_EQ(zoneLog.log.back(), "TriggerStay Box");

  box.SetActive(false);
  // Told right away, before any step: the other sides get their exits; the inactive box does not.
  EXPECT_EQ(floorLog.log.back(), "CollisionExit Box");
  EXPECT_EQ(zoneLog.log.back(), "TriggerExit Box");
  EXPECT_EQ(boxLog.log.back(), "TriggerStay Zone");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vec::Down, 10.0f, hit));
  EXPECT_EQ(hit.gameObject(), &floor);
  EXPECT_TRUE(world.Touching(*floor.GetComponent<Collider>()).empty());

  const std::size_t before = floorLog.log.size();
  Step(10);
  EXPECT_EQ(floorLog.log.size(), before);

  box.SetActive(true);
  Step(1);
  EXPECT_EQ(floorLog.log.back(), "CollisionEnter Box");
  EXPECT_EQ(zoneLog.log.back(), "TriggerEnter Box");
}

TEST_F(ContactTest, DisablingOnlyTheColliderTellsTheStillActiveObjectToo) {
  GameObject& floor = CreateFloor(0.0f);
  (void)floor;
  GameObject& box = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Box");
  auto& boxLog = box.AddComponent<ContactRecorder>();
  Step(5);
  box.GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(boxLog.log.back(), "CollisionExit Floor");
  Step(30);  // no collider left: the body falls through
  EXPECT_LT(box.transform().position().y, 0.0f);
}

TEST_F(ContactTest, CallbacksMayDestroyOrDeactivateObjectsDuringDispatch) {
  GameObject& floor = CreateFloor(0.0f);
  auto& floorLog = floor.AddComponent<ContactRecorder>();
  std::vector<Ref<GameObject>> balls;
  for (int i = 0; i < 6; ++i) {
    GameObject& ball = CreateSphere({static_cast<float>(i) * 0.9f, 0.5f, 0.0f}, 0.5f, true, "Ball" + std::to_string(i));
    ball.AddComponent<ContactRecorder>().onEvent = [&engine = engine, &ball](const std::string& e, GameObject&) {
      if (e == "CollisionEnter") engine.Destroy(ball);
    };
    balls.emplace_back(ball);
  }
  // The balls overlap each other and all land on the floor in the same step, so many pairs are in
  // flight. The floor destroys each ball it meets and deactivates the next one along, whose pairs
  // then end before they are reported.
  floorLog.onEvent = [&](const std::string& e, GameObject& other) {
    if (e != "CollisionEnter") return;
    engine.Destroy(other);
    for (std::size_t i = 0; i + 1 < balls.size(); ++i)
      if (balls[i].Get() == &other && balls[i + 1]) balls[i + 1]->SetActive(false);
  };
  Step(30);

  EXPECT_EQ(floorLog.log, (Log{"CollisionEnter Ball0", "CollisionEnter Ball2", "CollisionEnter Ball4",
                               "CollisionExit Ball0", "CollisionExit Ball2", "CollisionExit Ball4"}));
  for (std::size_t i = 0; i < balls.size(); ++i) {
    if (i % 2 == 0) {
      EXPECT_FALSE(balls[i].Alive()) << i;
    } else {
      ASSERT_TRUE(balls[i].Alive()) << i;
      EXPECT_FALSE(balls[i]->activeSelf()) << i;
    }
  }
  EXPECT_TRUE(world.Touching(*floor.GetComponent<Collider>()).empty());
}

// The world keeps how deep the bodies of two measured layers went into each other, and only those.
TEST_F(ContactTest, TheDeepestOverlapOfTheMeasuredLayersIsKept) {
  constexpr int kKarts = 11, kOther = 12;
  GameObject& a = CreateSphere({0.0f, 5.0f, 0.0f}, 0.5f, true, "A");
  GameObject& b = CreateSphere({0.7f, 5.0f, 0.0f}, 0.5f, true, "B");  // 0.3 inside a
  GameObject& c = CreateSphere({20.0f, 5.0f, 0.0f}, 0.5f, true, "C");
  GameObject& d = CreateSphere({20.5f, 5.0f, 0.0f}, 0.5f, true, "D");  // 0.5 inside c, not measured
  a.SetLayer(kKarts);
  b.SetLayer(kKarts);
  c.SetLayer(kKarts);
  d.SetLayer(kOther);
  for (GameObject* g : {&a, &b, &c, &d}) g->GetComponent<Rigidbody>()->SetUseGravity(false);
  EXPECT_FLOAT_EQ(world.deepestPenetration(), 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(world.deepestPenetration(), 0.0f) << "nothing is kept before it is asked for";
  world.MeasurePenetration(kKarts, kKarts);
  Step(30);
  // The step before had pushed a and b partly apart; what was left is the deepest, and it stays
  // after they have separated.
  EXPECT_GT(world.deepestPenetration(), 0.15f);
  EXPECT_LT(world.deepestPenetration(), 0.3f);
  world.MeasurePenetration(kKarts, kOther);  // starts again
  EXPECT_FLOAT_EQ(world.deepestPenetration(), 0.0f);
  a.transform().SetPosition(b.transform().position());  // deep, but no longer a measured pair
  d.transform().SetPosition(c.transform().position() + Vec3(0.4f, 0.0f, 0.0f));
  Step(1);
  EXPECT_NEAR(world.deepestPenetration(), 0.6f, 0.05f);
}

}  // namespace
}  // namespace rk::test
