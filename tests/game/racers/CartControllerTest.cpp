#include "engine/physics/Collider.h"
#include <gtest/gtest.h>

#include "../KartFixture.h"
#include "engine/physics/Collision.h"
#include "tests/game/TheGame.h"
#include "game/track/objects/LandingPad.h"
#include "game/track/RacingUtilityController.h"
#include "engine/ui/Text.h"
#include "game/app/GameAssets.h"
#include "game/screens/UserInterfaceController.h"
#include "tests/game/screens/InterfaceFixture.h"

namespace game::test {
namespace {

class CartControllerTest : public KartFixture {
 protected:
  void SetUp() override {
    enterPreGame = true;  // these karts race from their first frame: no grid hold for them
    KartFixture::SetUp();
    ui = &AddInterface(engine);
  }

  /// A course whose track is 400 units straight along +z with the landing target 100 beyond.
  RacingUtilityController& Course() {
    BuildTrack({rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 200}), rk::SplinePoint({0, 0, 400})});
    RacingUtilityController& course = engine.CreateObject("Course").AddComponent<RacingUtilityController>();
    course.trackLength = 400.0f;
    course.distanceToLandingTarget = 100.0f;
    course.totalTrackLength = 500.0f;
    course.totalTrackLengthPercent = 1.25f;
    course.landingTargetXZ = {0.0f, 500.0f};
    return course;
  }

  /// A static slab with its top at height 0, on a layer and with a tag.
  rk::GameObject& Ground(const rk::Vec3& centre, const char* tag, const char* layer = "Default", float size = 6.0f) {
    rk::GameObject& g = engine.CreateObject(tag);
    g.tag = tag;
    g.SetLayer(engine.layers().NameToLayer(layer));
    g.transform().SetPosition(centre + rk::Vec3(0.0f, -0.5f, 0.0f));
    g.AddComponent<rk::BoxCollider>(rk::Vec3(size, 1.0f, size));
    return g;
  }

  rk::Collision ContactWith(rk::GameObject& other) {
    rk::Collision c;
    c.gameObject = &other;
    return c;
  }

  /// A kart at `at` racing under physics: its body live (not kinematic), its controller on.
  template <typename Controller>
  Cart& Racing(const rk::Vec3& at) {
    Cart& cart = SpawnKart<Controller>(at);
    cart.SetActive(true, false, true);
    cart.cartController()->SetControllerActive(true);
    return cart;
  }

  /// The player's kart at `at`, racing, coming down with 20 flying coins onto an empty balance,
  /// the race not yet won.
  Cart& PlayerComingDown(const rk::Vec3& at) {
    Cart& player = SpawnKart<PlayerCartController>(at);
    player.cartController()->SetControllerActive(true);
    state->postGameSuccess = false;
    state->flyingCoinsCollected = 20.0f;
    TheGame().coins = 0.0f;
    return player;
  }

  /// Clears a landing away for the next one: the kart goes, and the landing reward's pour and
  /// count-down are dropped.
  void ClearLanding(Cart& player) {
    ui->hud().landingMultiplier = 0.0f;
    ui->StopAllRoutines();
    ui->hud().StopAllRoutines();
    engine.Destroy(player.gameObject());
  }

  /// Lands the kart on `ground` (a contact) and lets the landing routine run to its end.
  void Land(Cart& cart, rk::GameObject& ground) {
    cart.cartController()->OnLandingCollisionEnter(ContactWith(ground));
    Frames(60);
  }

  UserInterfaceController* ui = nullptr;
};

TEST_F(CartControllerTest, ProgressCoversTheTrackAndTheFlightToTheTarget) {
  Course();
  Cart& cart = SpawnKart<OpponentCartController>({0, 0.05f, 200});
  cart.cartController()->SetControllerActive(true);
  struct Row {
    rk::Vec3 at;
    float progress;
  };
  const Row rows[] = {{{0, 0.05f, 200}, 0.4f}, {{0, 0.05f, 400}, 0.8f}, {{0, 0.05f, 500}, 1.05f}, {{0, 0.05f, 450}, 0.925f}};
  for (const Row& r : rows) {
    cart.SetPosition(r.at);
    cart.rigidbody->SetKinematic(true);
    Frames(1);
    EXPECT_NEAR(cart.cartController()->trackProgress, r.progress, 1e-3f) << "at z = " << r.at.z;
  }
}

TEST_F(CartControllerTest, ProgressIsFrozenWhileInactiveButTheSampleStillFollows) {
  Course();
  Cart& cart = SpawnKart<OpponentCartController>({0, 0.05f, 100});
  cart.rigidbody->SetKinematic(true);
  Frames(1);
  EXPECT_EQ(cart.cartController()->trackProgress, 0.0f);
  EXPECT_NEAR(cart.cartController()->activeSplineSample.percent, 0.25, 1e-3);
}

TEST_F(CartControllerTest, KartsRankByLandingOrderAndThePlayerGetsItsPlace) {
  Course();
  rk::GameObject& landing = Ground({0, 0, 480}, "Landing", "Default", 40.0f);
  std::vector<Cart*> karts;
  for (int i = 0; i < 7; ++i) karts.push_back(&SpawnKart<OpponentCartController>({static_cast<float>(i) * 3.0f - 9.0f, 1, 470}));
  Cart& player = SpawnKart<PlayerCartController>({12, 1, 470});
  ASSERT_EQ(roster->activeCarts.size(), 8u);
  for (Cart* k : karts) k->cartController()->SetControllerActive(true);
  player.cartController()->SetControllerActive(true);
  karts[0]->cartController()->OnLandingCollisionEnter(ContactWith(landing));
  player.cartController()->OnLandingCollisionEnter(ContactWith(landing));
  karts[1]->cartController()->OnLandingCollisionEnter(ContactWith(landing));
  karts[0]->cartController()->OnLandingCollisionEnter(ContactWith(landing));  // a second contact changes nothing
  EXPECT_FLOAT_EQ(karts[0]->cartController()->trackProgress, 90.0f);
  EXPECT_FLOAT_EQ(player.cartController()->trackProgress, 80.0f);
  EXPECT_FLOAT_EQ(karts[1]->cartController()->trackProgress, 70.0f);
  EXPECT_EQ(roster->playerFinishPlacing, 2);
  EXPECT_EQ(roster->finishedActors, 3);
  Frames(60);
  EXPECT_TRUE(dynamic_cast<OpponentCartController*>(karts[0]->cartController())->finished);
  EXPECT_TRUE(karts[0]->rigidbody->isKinematic());
}

TEST_F(CartControllerTest, AKartThatHasLandedLetsTheKartsBehindComeDownThroughIt) {
  Course();
  rk::GameObject& lane = Ground({0, 0, 480}, "Landing", "Track", 40.0f);
  Cart& first = SpawnKart<OpponentCartController>({0, 0.05f, 480});
  first.cartController()->SetControllerActive(true);
  Land(first, lane);
  Frames(2);
  ASSERT_TRUE(first.rigidbody->isKinematic());
  std::vector<rk::Collider*> colliders;
  first.gameObject().GetComponentsInChildren<rk::Collider>(colliders, true);
  for (const rk::Collider* c : colliders) {
    EXPECT_EQ(c->gameObject().layer(), engine.layers().NameToLayer("KnockedOut")) << c->gameObject().name;
    if (c->isTrigger()) {
      EXPECT_FALSE(c->enabled()) << c->gameObject().name;
    }
  }
  // A kart coming down on its roof falls through to the landing ground and lands there. Before,
  // it came to rest on the parked kart for good and the race never ended.
  Cart& player = SpawnKart<PlayerCartController>({0, 2.5f, 480});
  player.cartController()->SetControllerActive(true);
  for (int i = 0; i < 120 && !player.cartController()->landed(); ++i) Frames(1);
  EXPECT_TRUE(player.cartController()->landed());
}

TEST_F(CartControllerTest, LandingOnAPadMultipliesTheFlyingCoinsAndWinsTheRace) {
  struct Row {
    float multiplier;
    const char* counter;  ///< the flying-coin counter after the landing
  };
  for (const Row& r : {Row{5.0f, "+100"}, Row{20.0f, "+400"}}) {
    Course();
    rk::GameObject& pad = Ground({0, 0, 500}, "LandingPad", "LandingPad");
    pad.AddComponent<LandingPad>().multiplier = r.multiplier;
    Cart& player = PlayerComingDown({0, 0.05f, 500});
    Land(player, pad);
    EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 20.0f * r.multiplier);
    EXPECT_FLOAT_EQ(TheGame().coins, 20.0f * r.multiplier);
    // The landing reward on the screen: the flying counter shows the multiplied total.
    ASSERT_FALSE(ui->hud().flyingCoins.empty());
    EXPECT_EQ(ui->hud().flyingCoins[0]->text, r.counter);
    EXPECT_FLOAT_EQ(ui->hud().landingMultiplier, r.multiplier);
    EXPECT_TRUE(state->postGameSuccess);
    EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
    ClearLanding(player);
    engine.Destroy(pad);
    Frames(1);
  }
}

// The slide after the touchdown carries the kart on past the pad it came down on: the pad under
// the kart at the touchdown is the one paid, once, however far the slide goes and whatever the
// kart touches on the way.
TEST_F(CartControllerTest, ThePadUnderTheKartAtTouchdownIsPaidOnceAfterTheSlide) {
  struct Row {
    const char* what;
    rk::Vec3 touchdown;  ///< where the kart comes down
    rk::Vec3 slideEnd;   ///< where the slide leaves it
    float paid;          ///< the multiplier paid
  };
  Course();
  rk::GameObject& lane = Ground({0, 0, 530}, "Landing", "Default", 80.0f);
  rk::GameObject& five = Ground({0, 0.1f, 500}, "LandingPad", "LandingPad");
  five.AddComponent<LandingPad>().multiplier = 5.0f;
  rk::GameObject& ten = Ground({0, 0.1f, 520}, "LandingPad", "LandingPad");
  ten.AddComponent<LandingPad>().multiplier = 10.0f;
  for (const Row& r : {Row{"off the pad onto the lane", {0, 0.15f, 500}, {0, 0.05f, 510}, 5.0f},
                       Row{"onto the next pad", {0, 0.15f, 500}, {0, 0.15f, 520}, 5.0f},
                       Row{"from the lane onto a pad", {0, 0.05f, 510}, {0, 0.15f, 520}, 1.0f}}) {
    Cart& player = PlayerComingDown(r.touchdown);
    rk::GameObject& ground = r.touchdown.z == 500.0f ? five : lane;
    player.cartController()->OnLandingCollisionEnter(ContactWith(ground));
    EXPECT_FLOAT_EQ(static_cast<PlayerCartController*>(player.cartController())->touchdownMultiplier(), r.paid) << r.what;
    EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 20.0f) << r.what << ": nothing is paid before the slide ends";
    Frames(1);
    player.SetPosition(r.slideEnd);  // the slide has carried the kart on
    // Touching another pad or the lane on the way starts no second landing.
    player.cartController()->OnLandingCollisionEnter(ContactWith(ten));
    player.cartController()->OnLandingCollisionEnter(ContactWith(lane));
    Frames(60);
    EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 20.0f * r.paid) << r.what;
    EXPECT_FLOAT_EQ(TheGame().coins, 20.0f * r.paid) << r.what << ": paid into the balance once";
    EXPECT_FLOAT_EQ(ui->hud().landingMultiplier, r.paid) << r.what;
    EXPECT_TRUE(state->postGameSuccess) << r.what;
    Frames(60);
    EXPECT_FLOAT_EQ(TheGame().coins, 20.0f * r.paid) << r.what << ": and never again";
    ClearLanding(player);
    Frames(1);
  }
}

TEST_F(CartControllerTest, LandingBetweenPadsPaysThePoolUnchanged) {
  Course();
  rk::GameObject& lane = Ground({0, 0, 500}, "Landing");
  // A pad-layer object without the pad tag counts as no multiplier at all.
  rk::GameObject& fake = Ground({20, 0, 500}, "Untagged", "LandingPad");
  fake.AddComponent<LandingPad>().multiplier = 10.0f;
  for (const rk::Vec3 at : {rk::Vec3(0, 0.05f, 500), rk::Vec3(20, 0.05f, 500)}) {
    Cart& player = PlayerComingDown(at);
    Land(player, lane);
    EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 20.0f) << "at x = " << at.x;
    EXPECT_FLOAT_EQ(ui->hud().landingMultiplier, 1.0f);
    ASSERT_FALSE(ui->hud().flyingCoins.empty());
    EXPECT_EQ(ui->hud().flyingCoins[0]->text, "+20");
    ClearLanding(player);
    Frames(1);
  }
}

TEST_F(CartControllerTest, ComingDownOutOfBoundsLosesTheRaceWithNoReward) {
  Course();
  Ground({0, 0, 520}, "OutOfBounds");
  rk::GameObject& lane = Ground({0, 0, 500}, "Landing", "Default", 2.0f);
  Cart& player = PlayerComingDown({0, 0.05f, 520});
  Land(player, lane);  // the contact is with the lane, but the kart came down over the void's ground
  EXPECT_FALSE(state->postGameSuccess);
  EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
  EXPECT_FLOAT_EQ(ui->hud().landingMultiplier, 0.0f) << "no landing reward";
  ASSERT_FALSE(ui->hud().flyingCoins.empty());
  EXPECT_EQ(ui->hud().flyingCoins[0]->text, "+0");
  EXPECT_FLOAT_EQ(TheGame().coins, 0.0f);
}

TEST_F(CartControllerTest, AnActiveOpponentTouchingOutOfBoundsDiesAndTheRaceGoesOn) {
  Course();
  rk::GameObject& bounds = Ground({0, 0, 300}, "OutOfBounds");
  Cart& opponent = Racing<OpponentCartController>({0, 3, 300});
  TheGame().currentGameState = EGameState::InGame;
  opponent.cartController()->OnLandingCollisionEnter(ContactWith(bounds));
  EXPECT_FALSE(opponent.cartController()->isActive);
  EXPECT_FALSE(opponent.isActive);
  EXPECT_FALSE(opponent.rigidbody->isKinematic());  // it coasts and falls
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);
}

TEST_F(CartControllerTest, ARealTouchdownReachesTheLandingHandlerThroughTheKartsRelay) {
  Course();
  Ground({0, 0, 500}, "Landing", "Default", 30.0f);
  Cart& player = Racing<PlayerCartController>({0, 1.5f, 500});
  for (int i = 0; i < 60 && !player.cartController()->landed(); ++i) Frames(1);
  EXPECT_TRUE(player.cartController()->landed());
  EXPECT_EQ(roster->finishedActors, 1);
}

TEST_F(CartControllerTest, ContactsWhileInactiveAreIgnored) {
  Course();
  rk::GameObject& lane = Ground({0, 0, 500}, "Landing");
  Cart& player = SpawnKart<PlayerCartController>({0, 0.05f, 500});
  player.cartController()->OnLandingCollisionEnter(ContactWith(lane));
  EXPECT_FALSE(player.cartController()->landed());
  EXPECT_EQ(roster->finishedActors, 0);
}

TEST_F(CartControllerTest, ADeadPlayerLosesTheRaceAndBrakesToAStop) {
  Course();
  Ground({0, 0, 100}, "Floor", "Default", 40.0f);
  Cart& player = Racing<PlayerCartController>({0, 0.05f, 100});
  TheGame().currentGameState = EGameState::InGame;
  player.rigidbody->SetVelocity({0, 0, 10});
  player.cartController()->SetControllerDead();
  EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
  EXPECT_FALSE(state->postGameSuccess);
  Frames(150);
  EXPECT_TRUE(player.rigidbody->isKinematic());
  EXPECT_LT(glm::length(player.rigidbody->velocity()), 0.01f);
}

}  // namespace
}  // namespace game::test
