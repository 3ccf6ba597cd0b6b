// Karts slide on the road mesh: velocity set every step, rotation frozen, no friction or bounce.
// The road is a strip of many small triangles, so the kart crosses a seam every few centimetres;
// it must neither hop over them nor catch on them.
#include <cmath>

#include "PhysicsFixture.h"

namespace rk::test {
namespace {

/// Sets the body's horizontal velocity each step and keeps its own vertical velocity, as the
/// kart controllers do.
class Driver : public Component {
  RK_COMPONENT(Driver)

 public:
  Vec3 velocity{0.0f};
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<Rigidbody>();
    rb->SetVelocity({velocity.x, rb->velocity().y, velocity.z});
  }
};

enum class KartShape { Box, Sphere, Capsule };

struct SlideCase {
  const char* name;
  KartShape shape;
  bool flipWinding;  ///< the road's triangles face down: both faces must hold the kart
  bool roadFirst;    ///< the road joins the world before the kart (changes Bullet's pair order)
};

class SlideTest : public PhysicsFixture, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, StaysOnTheSurfaceForAThousandSteps) {
  const SlideCase& c = GetParam();
  const MeshPtr road = StripMesh(400.0f, 10.0f, 0.25f, c.flipWinding);
  if (c.roadFirst) CreateMeshFloor(road);

  GameObject& kart = engine.CreateObject("Kart");
  float restHeight = 0.0f;
  PhysicsMaterial slick;
  slick.friction = 0.0f;
  slick.frictionCombine = PhysicsCombine::Minimum;
  slick.bounceCombine = PhysicsCombine::Minimum;
  switch (c.shape) {
    case KartShape::Box: kart.AddComponent<BoxCollider>(Vec3(1.2f, 0.6f, 2.0f)).material = slick; restHeight = 0.3f; break;
    case KartShape::Sphere: kart.AddComponent<SphereCollider>(0.5f).material = slick; restHeight = 0.5f; break;
    case KartShape::Capsule:
      kart.AddComponent<CapsuleCollider>(0.4f, 2.0f, CapsuleCollider::Direction::X).material = slick;
      restHeight = 0.4f;
      break;
  }
  kart.transform().SetPosition({1.0f, restHeight + 0.02f, 0.3f});
  auto& rb = kart.AddComponent<Rigidbody>();
  rb.SetFreezeRotation(true);
  kart.AddComponent<Driver>();
  if (!c.roadFirst) CreateMeshFloor(road);

  Step(20);  // settle onto the road
  const float speed = 20.0f;
  kart.GetComponent<Driver>()->velocity = {speed, 0.0f, 0.2f};  // drifting across the seams too
  const Vec3 start = kart.transform().position();
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 1000; ++i) {
    Step(1);
    const float y = kart.transform().position().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  EXPECT_GT(lowest, restHeight - 0.01f) << c.name;
  EXPECT_LT(highest, restHeight + 0.01f) << c.name;
  const Vec3 travelled = kart.transform().position() - start;
  EXPECT_NEAR(travelled.x, speed * 1000.0f * kStep, 0.05f) << c.name;  // never caught on a seam
  EXPECT_NEAR(travelled.z, 0.2f * 1000.0f * kStep, 0.01f) << c.name;
  EXPECT_EQ(kart.transform().rotation(), kIdentity) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, SlideTest,
                         ::testing::Values(SlideCase{"box", KartShape::Box, false, true},
                                           SlideCase{"sphere", KartShape::Sphere, false, true},
                                           SlideCase{"capsule", KartShape::Capsule, false, true},
                                           SlideCase{"box on back faces", KartShape::Box, true, true},
                                           SlideCase{"box joining first", KartShape::Box, false, false},
                                           SlideCase{"sphere on back faces, joining first", KartShape::Sphere, true, false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace rk::test
