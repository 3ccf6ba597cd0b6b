// A sphere's contacts with a triangle mesh: faces where the centre lies over them, an edge or a
// corner only where it points the sphere well off every face it touches.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/detail/SphereOnMesh.h"

namespace rk::test {
namespace {

TEST(SphereOnMesh, NearestPointOfATriangleAndWhetherItIsOnTheFace) {
  const btVector3 t[3] = {btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(0, 0, 2)};
  struct Case {
    btVector3 p;
    btVector3 nearest;
    bool onFace;
  };
  const Case cases[] = {
      {btVector3(0.5f, 1.0f, 0.5f), btVector3(0.5f, 0.0f, 0.5f), true},   // over the face
      {btVector3(-1.0f, 0.0f, -1.0f), btVector3(0, 0, 0), false},         // past corner a
      {btVector3(3.0f, 0.0f, 0.0f), btVector3(2, 0, 0), false},           // past corner b
      {btVector3(1.0f, 0.5f, -2.0f), btVector3(1, 0, 0), false},          // beside edge ab
      {btVector3(2.0f, 0.0f, 2.0f), btVector3(1, 0, 1), false},           // beside edge bc
      {btVector3(-0.5f, -1.0f, 1.0f), btVector3(0, 0, 1), false},         // beside edge ac, below
  };
  for (const Case& k : cases) {
    bool onFace = !k.onFace;
    const btVector3 q = detail::NearestOnTriangle(t, k.p, onFace);
    EXPECT_NEAR((q - k.nearest).length(), 0.0f, 1e-5f);
    EXPECT_EQ(onFace, k.onFace);
  }
}

class SphereOnMeshTest : public PhysicsFixture {
 protected:
  /// Rests a frozen sphere of radius 0.5 at `where` (its centre) over the mesh for a few steps
  /// and returns its contacts with the mesh of the last one.
  std::vector<ContactPoint> RestAt(const MeshPtr& mesh, const Vec3& where, int steps = 1) {
    CreateMeshFloor(mesh);
    GameObject& ball = CreateSphere(where);
    ball.GetComponent<Rigidbody>()->SetFreezeRotation(true);
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    auto& rec = ball.AddComponent<ContactRecorder>();
    Step(steps);
    return rec.collisions.empty() ? std::vector<ContactPoint>{} : rec.collisions.back().contacts;
  }
};

class SphereOverASeamTest : public SphereOnMeshTest, public ::testing::WithParamInterface<Vec3> {};

TEST_P(SphereOverASeamTest, EveryContactIsAFace) {
  // Resting a hair into a flat road over or just past a seam between its triangles: the nearest
  // point of the triangle across the seam is on the seam, a little behind, yet every contact
  // points straight up; none tips back along the road or across it.
  const auto contacts = RestAt(StripMesh(20.0f, 10.0f, 0.25f, false), GetParam());
  ASSERT_FALSE(contacts.empty());
  for (const ContactPoint& c : contacts) {
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(c.separation, -0.005f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Seams, SphereOverASeamTest,
                         ::testing::Values(Vec3(5.15f, 0.495f, 0.0f),   // just past a diagonal seam
                                           Vec3(5.03f, 0.495f, 0.0f),   // just past the seam across the road
                                           Vec3(5.0f, 0.495f, 0.0f),    // right over it
                                           Vec3(5.03f, 0.495f, 4.4f)));  // near the rim, still on the road

TEST_F(SphereOnMeshTest, OverTheRimTheEdgeTouchesFromItsSide) {
  // The centre past the road's side edge and a little below its surface: one contact, on the
  // edge, pointing from it to the centre.
  const MeshPtr road = StripMesh(20.0f, 10.0f, 0.25f, false);
  const auto contacts = RestAt(road, Vec3(5.1f, -0.1f, 5.3f));
  ASSERT_EQ(contacts.size(), 1u);
  const Vec3 out = Normalized(Vec3(0.0f, -0.1f, 0.3f));
  EXPECT_NEAR(contacts[0].normal.y, out.y, 1e-3f);
  EXPECT_NEAR(contacts[0].normal.z, out.z, 1e-3f);
  EXPECT_NEAR(contacts[0].normal.x, 0.0f, 1e-3f);
  EXPECT_NEAR(contacts[0].point.z, 5.0f, 1e-3f);
}

TEST_F(SphereOnMeshTest, AStepsCornerStillStopsASphereStandingOnTheFloor) {
  // A floor with a block standing on it, one mesh: a sphere on the floor pressed against the
  // block's upright face touches both faces; at the block's top edge it touches the edge too.
  auto mesh = std::make_shared<MeshData>();
  mesh->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5},            // floor
                     {1, 0, -5}, {1, 0, 5}, {1, 0.3f, 5}, {1, 0.3f, -5}};        // the block's face, x = 1
  mesh->indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
  const auto contacts = RestAt(mesh, Vec3(0.55f, 0.5f, 0.0f));
  bool up = false, side = false;
  for (const ContactPoint& c : contacts) {
    up = up || c.normal.y > 0.99f;
    side = side || c.normal.x < -0.7f;  // the block's corner edge, pointing back at the centre
  }
  EXPECT_TRUE(up);
  EXPECT_TRUE(side);
}

}  // namespace
}  // namespace rk::test
