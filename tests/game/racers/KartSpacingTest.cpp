/*
 * Checks how overlapping karts are kept visually apart. The plain test feeds pairs of ground-plane
 * footprints to the overlap measure. The fixture tests then run the spacing component on the
 * roster's object with a player and one opponent spawned. Their bodies are held kinematic, so a
 * change in overlap comes from the looks being shifted, and that overlap is read back with the
 * same measure.
 */
#include "game/racers/KartSpacing.h"

#include "RacerFixture.h"

namespace game::test {
namespace {

TEST(KartSpacing, FootprintsOverlapByTheLeastWayOut) {
  // Karts 2.5 long and 2 wide, the first at the origin facing +z.
  const KartSpacing::Footprint a{{0.0f, 0.0f}, {0.0f, 1.0f}};
  // Depth is the smallest push that parts the pair, and the normal points from a towards b. In the
  // turned corner row b reaches (1.25 + 1) * 0.7071 = 1.591 along x and a reaches 1, so centres
  // 2.3 apart overlap by 0.291.
  const struct {
    const char* what;
    KartSpacing::Footprint b;
    float depth;
    rk::Vec2 normal;
  } rows[] = {
      {"side by side, balls touching", {{1.0f, 0.0f}, {0.0f, 1.0f}}, 1.0f, {1.0f, 0.0f}},
      {"side by side, just clear", {{2.0f, 0.0f}, {0.0f, 1.0f}}, 0.0f, {1.0f, 0.0f}},
      {"nose to tail, balls touching", {{0.0f, 1.0f}, {0.0f, 1.0f}}, 1.5f, {0.0f, 1.0f}},
      {"nose to tail, just clear", {{0.0f, 2.5f}, {0.0f, 1.0f}}, 0.0f, {0.0f, 1.0f}},
      {"across its nose", {{0.0f, 2.0f}, {1.0f, 0.0f}}, 0.25f, {0.0f, 1.0f}},
      {"one on the other", {{0.0f, 0.0f}, {0.0f, 1.0f}}, 2.0f, {1.0f, 0.0f}},
      {"corner to corner", {{1.8f, 2.2f}, {0.0f, 1.0f}}, 0.2f, {1.0f, 0.0f}},
      {"corner into its side, turned", {{2.3f, 1.0f}, {0.70710678f, 0.70710678f}}, 0.29099f, {1.0f, 0.0f}},
      {"turned, just clear", {{2.6f, 1.0f}, {0.70710678f, 0.70710678f}}, 0.0f, {1.0f, 0.0f}},
  };
  for (const auto& r : rows) {
    const KartSpacing::Overlap o = KartSpacing::Measure(a, r.b, 2.5f, 2.0f);
    EXPECT_NEAR(o.depth, r.depth, 1e-4f) << r.what;
    // Two footprints that are clear of each other have no way out to check, so the normals in the
    // zero-depth rows are not compared.
    if (o.depth > 0.0f) {
      EXPECT_NEAR(o.normal.x, r.normal.x, 1e-4f) << r.what;
      EXPECT_NEAR(o.normal.y, r.normal.y, 1e-4f) << r.what;
    }
  }
}

class KartSpacingTest : public RacerFixture {
 protected:
  void SetUp() override {
    RacerFixture::SetUp();
    spacing = &roster->gameObject().AddComponent<KartSpacing>();
    spacing->tuning = GameAssets::Get().kartBody.spacing;
    you = &Spawn<PlayerCartController>(player);
    rival = &Spawn<OpponentCartController>(opponent);
  }

  /// Both racing but held still, `lateral` apart across the road.
  void StandSideBySide(float lateral) {
    Place(*you, 0.5f);
    Place(*rival, 0.5f, lateral);
    for (CartController* c : {static_cast<CartController*>(you), static_cast<CartController*>(rival)}) {
      Release(*c);
      c->cart->rigidbody->SetKinematic(true);
    }
  }

  /// How far the two karts' looks stand inside each other.
  float LooksOverlap() const {
    // Projects the looks onto the ground as x and z. The forward vector is normalised again
    // because a pitched or rolled kart would otherwise give a direction shorter than one.
    auto footprint = [](const CartController& c) {
      const rk::Vec3 p = c.cart->cartVisuals->transform().position();
      const rk::Vec3 f = c.cart->cartVisuals->transform().forward();
      return KartSpacing::Footprint{{p.x, p.z}, glm::normalize(rk::Vec2(f.x, f.z))};
    };
    return KartSpacing::Measure(footprint(*you), footprint(*rival), spacing->tuning.length, spacing->tuning.width).depth;
  }

  KartSpacing* spacing = nullptr;
  PlayerCartController* you = nullptr;
  OpponentCartController* rival = nullptr;
};

TEST_F(KartSpacingTest, KartsWhoseBallsTouchAreDrawnApartTheOpponentGivingWay) {
  StandSideBySide(1.0f);  // the balls touch: the looks stand half inside each other
  Frames(1);
  // One frame must not close the gap: the looks ease apart over several frames instead of
  // snapping.
  EXPECT_GT(LooksOverlap(), 0.5f);
  Frames(30);
  EXPECT_LE(LooksOverlap(), 0.05f);
  EXPECT_EQ(you->cart->spacingOffset, rk::Vec3(0.0f)) << "the player's kart is never drawn aside";
  // The opponent stands on the +x side, so outward is positive x. It takes the whole shift because
  // the player's offset stays zero.
  EXPECT_GT(rival->cart->spacingOffset.x, 0.9f) << "the opponent gives way, outward";
  // Only the looks moved: the bodies stand where they were put.
  EXPECT_NEAR(rival->cart->rigidbody->position().x - you->cart->rigidbody->position().x, 1.0f, 1e-4f);

  // With room again, the looks go back onto the body.
  Place(*rival, 0.5f, 4.0f);
  // The comparison with zero is exact, so the offset has to settle completely and not just come
  // close.
  Frames(60);
  EXPECT_EQ(rival->cart->spacingOffset, rk::Vec3(0.0f));
}

// The karts stand 1.0 apart, as in the test above, but without Release, so being held is what
// keeps the offset at zero.
TEST_F(KartSpacingTest, KartsHeldOnTheGridAreLeftAlone) {
  Place(*you, 0.5f);
  Place(*rival, 0.5f, 1.0f);
  Frames(30);  // never released
  EXPECT_EQ(rival->cart->spacingOffset, rk::Vec3(0.0f));
}

}  // namespace
}  // namespace game::test
