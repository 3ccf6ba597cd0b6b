// The layer collision table and ray queries: masks, the default mask, triggers, compound children
// on their own layers, hits from inside a collider, and RaycastAll.
#include "PhysicsFixture.h"

namespace rk::test {
namespace {

// Names the three layers so that tests can build masks by name. Tests also use the bare numbers 9,
// 10 and 11 in SetLayer and SetLayerCollision, so the two must stay in step. No pair is switched
// off here; each test does that for itself.
class LayerQueryTest : public PhysicsFixture {
 protected:
  LayerQueryTest() {
    engine.layers().SetName(9, "KnockedOut");
    engine.layers().SetName(10, "Track");
    engine.layers().SetName(11, "Cart");
  }
};

TEST_F(LayerQueryTest, LayersThatDoNotCollidePassThroughEachOther) {
  GameObject& road = CreateFloor(0.0f);
  road.SetLayer(10);
  GameObject& kart = CreateBox({0.0f, 2.0f, 0.0f}, Vec3(1.0f), true, "Kart");
  kart.SetLayer(11);
  auto& kartLog = kart.AddComponent<ContactRecorder>();
  GameObject& wreck = CreateBox({3.0f, 2.0f, 0.0f}, Vec3(1.0f), true, "Wreck");
  wreck.SetLayer(11);
  world.SetLayerCollision(11, 10, false);
  // Set as (11, 10) and read as (10, 11): the order of the pair does not matter. The next line
  // shows that 11 against itself is untouched.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 11));
  EXPECT_TRUE(world.LayersCollide(11, 11));
  Step(60);
  // A box resting on the road would have its centre at 0.5, so a height below -2 means it went
  // straight through.
  EXPECT_LT(kart.transform().position().y, -2.0f);
  EXPECT_TRUE(kartLog.log.empty());

  // Knocked out: the wreck moves to a layer that still meets the road.
  wreck.transform().SetPosition({3.0f, 2.0f, 0.0f});
  // The wreck has been falling until now; clearing its velocity makes the second drop start from
  // rest.
  wreck.GetComponent<Rigidbody>()->SetVelocity(Vec3(0.0f));
  wreck.SetLayer(9);
  Step(90);
  EXPECT_NEAR(wreck.transform().position().y, 0.5f, 0.01f);
}

TEST_F(LayerQueryTest, ChangingALayerAtRunTimeChangesWhatItMeets) {
  GameObject& road = CreateFloor(0.0f);
  road.SetLayer(10);
  // Has no effect while the kart is on layer 11. It takes hold once the kart moves to 9.
  world.SetLayerCollision(9, 10, false);
  GameObject& kart = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Kart");
  kart.SetLayer(11);
  Step(30);
  EXPECT_NEAR(kart.transform().position().y, 0.5f, 0.01f);
  // The kart is already resting on the road, so the layer change has to end a standing contact,
  // not just keep a new one from forming.
  kart.SetLayer(9);
  Step(30);
  EXPECT_LT(kart.transform().position().y, 0.0f);
}

TEST_F(LayerQueryTest, RaysHonourTheMaskAndTheDefaultMaskSkipsIgnoreRaycast) {
  GameObject& road = CreateFloor(0.0f);
  road.SetLayer(10);
  GameObject& glass = CreateBox({0.0f, 5.0f, 0.0f}, {4.0f, 0.2f, 4.0f}, false, "Glass");
  // Looked up by name because this layer is not one of those the fixture sets up.
  glass.SetLayer(engine.layers().NameToLayer("Ignore Raycast"));
  GameObject& cloud = CreateBox({0.0f, 8.0f, 0.0f}, {4.0f, 0.2f, 4.0f}, false, "Cloud");
  cloud.SetLayer(11);

  struct Row {
    const char* what;
    LayerMask mask;
    const GameObject* expected;
  };
  // From y = 20 the ray passes cloud at 8, glass at 5 and road at 0, so the nearest layer left in
  // the mask decides the hit. The second row finds glass because a mask given outright is used as
  // it stands; only the default one leaves out Ignore Raycast.
  const Row rows[] = {
      {"track only", engine.layers().GetMask({"Track"}), &road},
      {"all but cart", ~engine.layers().GetMask({"Cart"}), &glass},
      {"every layer", kAllLayers, &cloud},
      {"nothing", 0u, nullptr},
  };
  for (const Row& row : rows) {
    RaycastHit hit;
    const bool found = Physics::Raycast({0.0f, 20.0f, 0.0f}, Vec::Down, Physics::kInfinity, hit, row.mask);
    EXPECT_EQ(found, row.expected != nullptr) << row.what;
    if (found) {
      EXPECT_EQ(hit.gameObject(), row.expected) << row.what;
    }
  }
  RaycastHit hit;
  // Starts at 6, below the cloud and above the glass, so reaching the road proves that the default
  // mask skipped the glass.
  ASSERT_TRUE(Physics::Raycast({0.0f, 6.0f, 0.0f}, Vec::Down, Physics::kInfinity, hit));  // default mask
  EXPECT_EQ(hit.gameObject(), &road);
  EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), &road.transform());
}

TEST_F(LayerQueryTest, RaysIgnoreTriggersUnlessAskedAndStopAtMaxDistance) {
  CreateFloor(0.0f);
  GameObject& pad = CreateBox({0.0f, 1.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, false, "Pad");
  pad.GetComponent<BoxCollider>()->SetTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vec::Down, 10.0f, hit));
  EXPECT_EQ(hit.gameObject()->name, "Floor");
  // With triggers included the pad wins, its top being at 1.25 and so nearer than the floor.
  ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vec::Down, 10.0f, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.gameObject(), &pad);
  // The floor is 5 away, just out of reach. The pad is within range but, being a trigger, does not
  // count.
  EXPECT_FALSE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vec::Down, 4.9f, hit));
  // A zero direction points nowhere and must report no hit.
  EXPECT_FALSE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vec3(0.0f), 10.0f, hit));
  EXPECT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -7.0f, 0.0f}, 5.01f, hit));  // any length of direction
  // The distance is in world units, not multiples of the direction's length of 7, which would give
  // about 0.71.
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(LayerQueryTest, ARayFromInsideAColliderDoesNotHitThatCollider) {
  CreateFloor(0.0f);
  GameObject& kart = CreateBox({0.0f, 0.5f, 0.0f}, Vec3(1.0f), true, "Kart");
  Step(5);
  RaycastHit hit;
  // Starts at the kart's centre, half its height above the floor, hence the expected 0.5.
  ASSERT_TRUE(Physics::Raycast(kart.GetComponent<Rigidbody>()->position(), Vec::Down, 2.0f, hit));
  EXPECT_EQ(hit.gameObject()->name, "Floor");
  EXPECT_NEAR(hit.distance, 0.5f, 0.01f);
}

TEST_F(LayerQueryTest, EachChildColliderOfABodyKeepsItsOwnLayer) {
  GameObject& kart = engine.CreateObject("Kart");
  kart.AddComponent<Rigidbody>().SetUseGravity(false);
  GameObject& roof = engine.CreateObject("Roof", &kart.transform());
  roof.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
  roof.AddComponent<BoxCollider>(Vec3(1.0f));
  roof.SetLayer(11);
  GameObject& hull = engine.CreateObject("Hull", &kart.transform());
  hull.AddComponent<BoxCollider>(Vec3(1.0f));
  hull.SetLayer(10);

  RaycastHit hit;
  // The ray goes through the roof first, but the mask admits only the hull's layer, so the filter
  // must work per collider and not per body.
  ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, Vec::Down, 20.0f, hit, engine.layers().GetMask({"Track"})));
  EXPECT_EQ(hit.gameObject(), &hull);
  EXPECT_EQ(hit.rigidbody, kart.GetComponent<Rigidbody>());
  // For a collider that belongs to a body, transform() gives the body's transform, while
  // gameObject() still names the child that was hit.
  EXPECT_EQ(hit.transform(), &kart.transform());
  ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, Vec::Down, 20.0f, hit));
  EXPECT_EQ(hit.gameObject(), &roof);

  // The roof on a layer the floor ignores: only the hull rests on it.
  world.SetLayerCollision(11, 12, false);
  // Puts the hull between 2.5 and 3.5, under the shelf at 3.9, and the roof between 4.5 and 5.5,
  // above it. The kart can only come down if the roof passes through the shelf.
  kart.transform().SetPosition({0.0f, 3.0f, 0.0f});
  kart.GetComponent<Rigidbody>()->SetUseGravity(true);
  GameObject& floor = CreateFloor(0.0f);
  floor.SetLayer(12);
  GameObject& shelf = CreateBox({0.0f, 4.0f, 0.0f}, {4.0f, 0.2f, 4.0f}, false, "Shelf");
  shelf.SetLayer(12);  // in the roof's way, but not the hull's
  Step(120);
  // Had the shelf held the roof, its centre would rest at 4.1 + 0.5 = 4.6 and the kart, 2 below,
  // at 2.6. The hull on the floor gives 0.5.
  EXPECT_NEAR(kart.transform().position().y, 0.5f, 0.02f);
}

TEST_F(LayerQueryTest, RaycastAllReturnsEveryHitNearestFirst) {
  // The slabs are made from the lowest up, so nearest first is the reverse of the order of
  // creation and cannot come about by chance.
  for (int i = 0; i < 3; ++i) {
    GameObject& slab = CreateBox({0.0f, static_cast<float>(i) * 2.0f, 0.0f}, {1.0f, 0.2f, 1.0f}, false,
                                 "Slab" + std::to_string(i));
    (void)slab;
  }
  const std::vector<RaycastHit> hits = Physics::RaycastAll({0.0f, 10.0f, 0.0f}, Vec::Down, 100.0f);
  ASSERT_GE(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject()->name, "Slab2");
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
  EXPECT_EQ(hits.back().gameObject()->name, "Slab0");
}

TEST_F(LayerQueryTest, QueriesSeeCollidersMovedByCodeAfterSyncTransforms) {
  GameObject& wall = CreateBox({0.0f, 0.0f, 10.0f}, {4.0f, 4.0f, 1.0f}, false, "Wall");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0.0f), Vec::Forward, 100.0f, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  wall.transform().SetPosition({0.0f, 0.0f, 20.0f});
  // The wall was moved by code with no step since, so the query is told to take up the new pose
  // first. Its near face is then at 20 - 0.5 = 19.5.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(0.0f), Vec::Forward, 100.0f, hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
  wall.transform().SetPosition({0.0f, 0.0f, 30.0f});
  Step(1);  // a new frame and step: seen without asking
  ASSERT_TRUE(Physics::Raycast(Vec3(0.0f), Vec::Forward, 100.0f, hit));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-4f);
}

}  // namespace
}  // namespace rk::test
