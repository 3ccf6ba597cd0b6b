// What the world reads from transforms between steps: only what moved, but everything that moved,
// including colliders carried by a moved parent; and mesh shapes shared through the cache.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/detail/MeshShapeCache.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace rk::test {

class SyncTest : public PhysicsFixture {
 protected:
  /// Whether a short ray straight down at (x, z) meets something.
  bool Hits(float x, float z) {
    RaycastHit hit;
    return world.Raycast({x, 5.0f, z}, Vec::Down, 10.0f, hit, kAllLayers);
  }
};

TEST_F(SyncTest, ATransformMovedByHandIsSeenByTheNextStep) {
  // A static pad, and a static pad under a parent: both are moved by code between steps.
  GameObject& pad = CreateBox({0.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Pad");
  GameObject& group = engine.CreateObject("Group");
  GameObject& child = CreateBox({20.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Child");
  child.transform().SetParent(&group.transform());
  GameObject& grandchild = CreateBox({40.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Grandchild");
  grandchild.transform().SetParent(&child.transform());
  Step();
  ASSERT_TRUE(Hits(0.0f, 0.0f));
  ASSERT_TRUE(Hits(20.0f, 0.0f));
  ASSERT_TRUE(Hits(40.0f, 0.0f));

  pad.transform().SetPosition({0.0f, 0.0f, 10.0f});
  group.transform().SetLocalPosition({0.0f, 0.0f, 30.0f});  // carries the child and grandchild along
  Step();
  EXPECT_FALSE(Hits(0.0f, 0.0f));
  EXPECT_TRUE(Hits(0.0f, 10.0f));
  EXPECT_FALSE(Hits(20.0f, 0.0f));
  EXPECT_TRUE(Hits(20.0f, 30.0f));
  EXPECT_FALSE(Hits(40.0f, 0.0f));
  EXPECT_TRUE(Hits(40.0f, 30.0f));

  // A turn of the parent swings the child round it; a scale grows the child's box.
  group.transform().SetLocalRotation(Euler(0.0f, 90.0f, 0.0f));
  group.transform().SetLocalScale(Vec3(1.0f, 1.0f, 1.0f));
  Step();
  const Vec3 swung = child.transform().position();
  EXPECT_NEAR(swung.x, 0.0f, 1e-3f);
  EXPECT_NEAR(swung.z, 10.0f, 1e-3f);
  EXPECT_TRUE(Hits(swung.x, swung.z));
  EXPECT_FALSE(Hits(20.0f, 30.0f));
  child.transform().SetLocalScale(Vec3(6.0f, 1.0f, 6.0f));
  Step();
  EXPECT_TRUE(Hits(swung.x + 2.5f, swung.z + 2.5f));
}

TEST_F(SyncTest, ABodyMovedByHandIsTeleportedAndItsChildColliderFollows) {
  CreateFloor();
  GameObject& kart = CreateSphere({0.0f, 0.5f, 0.0f}, 0.5f, true, "Kart");
  GameObject& bumper = engine.CreateObject("Bumper", &kart.transform());
  bumper.transform().SetLocalPosition({0.0f, 0.5f, 2.0f});
  bumper.AddComponent<BoxCollider>(Vec3(1.0f));
  Step(5);
  kart.transform().SetPosition({30.0f, 0.5f, 0.0f});
  Step();
  EXPECT_NEAR(kart.GetComponent<Rigidbody>()->position().x, 30.0f, 0.05f);
  // The bumper is part of the body, wherever the body is.
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({30.0f, 5.0f, 2.0f}, Vec::Down, 10.0f, hit, kAllLayers));
  EXPECT_EQ(&hit.collider->gameObject(), &bumper);
  // Moving the bumper on the body moves its part of the body.
  bumper.transform().SetLocalPosition({0.0f, 0.5f, -2.0f});
  Step();
  ASSERT_TRUE(world.Raycast({30.0f, 5.0f, -2.0f}, Vec::Down, 10.0f, hit, kAllLayers));
  EXPECT_EQ(&hit.collider->gameObject(), &bumper);
}

TEST_F(SyncTest, ColliderFieldsAndLayersChangedByCodeAreRebuilt) {
  GameObject& pad = CreateBox({0.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Pad");
  Step();
  ASSERT_FALSE(Hits(2.0f, 0.0f));
  pad.GetComponent<BoxCollider>()->SetSize(Vec3(6.0f, 1.0f, 1.0f));
  Step();
  EXPECT_TRUE(Hits(2.0f, 0.0f));
  pad.GetComponent<BoxCollider>()->SetTrigger(true);
  Step();
  EXPECT_FALSE(Hits(2.0f, 0.0f));  // rays skip triggers unless asked
  pad.GetComponent<BoxCollider>()->SetTrigger(false);
  pad.SetLayer(5);
  Step();
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast({2.0f, 5.0f, 0.0f}, Vec::Down, 10.0f, hit, ~(1u << 5)));
  EXPECT_TRUE(world.Raycast({2.0f, 5.0f, 0.0f}, Vec::Down, 10.0f, hit, 1u << 5));
}

TEST_F(SyncTest, ATriggerUnderAMovedGrandparentMovesWithIt) {
  GameObject& track = engine.CreateObject("Track");
  GameObject& props = engine.CreateObject("Props", &track.transform());
  GameObject& pickup = CreateBox({10.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Pickup");
  pickup.transform().SetParent(&props.transform());
  pickup.GetComponent<BoxCollider>()->SetTrigger(true);
  auto hitsTrigger = [&](float x, float z) {
    RaycastHit hit;
    return world.Raycast({x, 5.0f, z}, Vec::Down, 10.0f, hit, kAllLayers, QueryTriggers::Collide) &&
           &hit.collider->gameObject() == &pickup;
  };
  Step();
  ASSERT_TRUE(hitsTrigger(10.0f, 0.0f));
  track.transform().SetLocalPosition({0.0f, 0.0f, 20.0f});
  Step();
  EXPECT_FALSE(hitsTrigger(10.0f, 0.0f));
  EXPECT_TRUE(hitsTrigger(10.0f, 20.0f));
  // Several moves up the chain before the next step, one of them read by game code in between.
  props.transform().SetLocalPosition({5.0f, 0.0f, 0.0f});
  (void)props.transform().position();
  track.transform().SetLocalPosition({0.0f, 0.0f, 40.0f});
  Step();
  EXPECT_FALSE(hitsTrigger(10.0f, 20.0f));
  EXPECT_TRUE(hitsTrigger(15.0f, 40.0f));
  // A body dropped there meets the trigger where it now is.
  GameObject& kart = CreateSphere({15.0f, 3.0f, 40.0f}, 0.5f, true, "Kart");
  auto& log = kart.AddComponent<ContactRecorder>();
  Step(40);
  EXPECT_EQ(log.Count("TriggerEnter Pickup"), 1);
}

TEST_F(SyncTest, ShapeSettersAreSeenByTheNextStep) {
  // Each case makes a static collider at the origin that a ray down at x = 2 misses, then changes
  // one field through its setter so that the ray hits.
  struct Case {
    const char* name;
    std::function<Collider&(GameObject&)> make;
    std::function<void(Collider&)> change;
  };
  const std::vector<Case> cases = {
      {"box centre", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(Vec3(1.0f)); },
       [](Collider& c) { static_cast<BoxCollider&>(c).SetCenter({2.0f, 0.0f, 0.0f}); }},
      {"sphere radius", [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(0.5f); },
       [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(3.0f); }},
      {"sphere centre", [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(0.5f); },
       [](Collider& c) { static_cast<SphereCollider&>(c).SetCenter({2.0f, 0.0f, 0.0f}); }},
      {"capsule height", [](GameObject& g) -> Collider& { return g.AddComponent<CapsuleCollider>(0.5f, 1.0f, CapsuleCollider::Direction::X); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(6.0f); }},
      {"capsule direction", [](GameObject& g) -> Collider& { return g.AddComponent<CapsuleCollider>(0.5f, 6.0f, CapsuleCollider::Direction::Z); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).SetDirection(CapsuleCollider::Direction::X); }},
  };
  float z = 0.0f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameObject& g = engine.CreateObject(k.name);
    g.transform().SetPosition({0.0f, 0.0f, z});
    Collider& c = k.make(g);
    Step();
    EXPECT_FALSE(Hits(2.0f, z));
    k.change(c);
    Step();
    EXPECT_TRUE(Hits(2.0f, z));
    z += 20.0f;
  }
}

TEST_F(SyncTest, MovesWhileInactiveReparentingAndDestroyAreSeen) {
  GameObject& pad = CreateBox({0.0f, 0.0f, 0.0f}, Vec3(1.0f), false, "Pad");
  Step();
  pad.SetActive(false);
  pad.transform().SetPosition({0.0f, 0.0f, 10.0f});
  Step();
  EXPECT_FALSE(Hits(0.0f, 10.0f));
  pad.SetActive(true);
  Step();
  EXPECT_FALSE(Hits(0.0f, 0.0f));
  EXPECT_TRUE(Hits(0.0f, 10.0f));

  // Re-parented under a far parent, keeping its local pose: it goes where the parent is.
  GameObject& far = engine.CreateObject("Far");
  far.transform().SetPosition({30.0f, 0.0f, 0.0f});
  pad.transform().SetParent(&far.transform(), false);
  Step();
  EXPECT_FALSE(Hits(0.0f, 10.0f));
  EXPECT_TRUE(Hits(30.0f, 10.0f));

  // Moved, then out of the world before the next step (deactivated at once, then destroyed):
  // gone, and nothing is left waiting on it.
  far.transform().SetPosition({50.0f, 0.0f, 0.0f});
  pad.SetActive(false);
  Step();
  EXPECT_FALSE(Hits(30.0f, 10.0f));
  EXPECT_FALSE(Hits(50.0f, 10.0f));
  far.transform().SetPosition({70.0f, 0.0f, 0.0f});
  engine.Destroy(pad);
  Step(2);
  EXPECT_FALSE(Hits(70.0f, 10.0f));
  EXPECT_EQ(world.colliderCount(), 0u);
}

TEST_F(SyncTest, MeshShapesOfTheSameSurfaceAreBuiltOnce) {
  // Two copies of one road's geometry (as a reloaded track makes) and the same one scaled.
  MeshPtr road = StripMesh(40.0f, 8.0f, 0.5f, false);
  auto copy = std::make_shared<MeshData>(*road);
  const std::size_t before = detail::MeshShapeCacheInfo().builds;
  CreateMeshFloor(road, "RoadA");
  Step();
  const std::size_t afterFirst = detail::MeshShapeCacheInfo().builds;
  EXPECT_LE(afterFirst, before + 1);  // an earlier test may have built this very surface
  GameObject& b = CreateMeshFloor(copy, "RoadB");
  b.transform().SetPosition({0.0f, 0.0f, 20.0f});
  Step();
  EXPECT_EQ(detail::MeshShapeCacheInfo().builds, afterFirst);
  EXPECT_TRUE(Hits(10.0f, 20.0f));  // the shared shape collides where its own collider is
  EXPECT_TRUE(Hits(10.0f, 0.0f));
  GameObject& c = CreateMeshFloor(copy, "RoadC");
  c.transform().SetPosition({0.0f, 0.0f, -40.0f});
  c.transform().SetLocalScale(Vec3(2.0f, 1.0f, 1.0f));
  Step();
  EXPECT_TRUE(Hits(70.0f, -40.0f));  // scaled: a shape of its own

  // Another world (another engine) uses the same cached shape.
  const std::size_t built = detail::MeshShapeCacheInfo().builds;
  Engine other;
  PhysicsWorld& w2 = other.AddSystem<PhysicsWorld>();
  other.CreateObject("Road").AddComponent<MeshCollider>().SetMesh(std::make_shared<MeshData>(*road));
  other.Frame(kStep);
  RaycastHit hit;
  EXPECT_TRUE(w2.Raycast({5.0f, 3.0f, 0.0f}, Vec::Down, 10.0f, hit, kAllLayers));
  EXPECT_EQ(detail::MeshShapeCacheInfo().builds, built);
}

}  // namespace rk::test
