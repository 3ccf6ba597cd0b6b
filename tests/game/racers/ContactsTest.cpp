// The player's contacts: rams that knock opponents out (once each), the nudge, ground that ends a
// glide or the race, fever mode every few kills, the revive, and the knock-out bounce with the
// proximity trigger's exits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/presentation/camera/CameraController.h"
#include "game/screens/UserInterfaceController.h"
#include "RacerFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

class ContactsTest : public RacerFixture {
 protected:
  void SetUp() override {
    RacerFixture::SetUp();
    TheGame().coins = 0.0f;
    you = &Spawn<PlayerCartController>(player);
    Place(*you, 0.5f);
    Release(*you);
    Frames(1);
  }

  OpponentCartController& Rival() {
    OpponentCartController& o = Spawn<OpponentCartController>(opponent);
    Release(o);
    return o;
  }

  void StandAt(OpponentCartController& o, float degrees) { StandBeside(o, *you, degrees); }

  PlayerCartController* you = nullptr;
};

TEST_F(ContactsTest, ARamKnocksOutBySideSpeedOrFeverButNeverFromStraightBehind) {
  struct Row {
    float degrees;
    float lateral;  ///< the player's lateral error at the contact
    bool fever;
    bool knockedOut;
  } rows[] = {
      {90.0f, 2.0f, false, true},     // a hard sideways ram
      {90.0f, -2.0f, false, true},    // from the other side
      {90.0f, 0.5f, false, false},    // too gentle
      {150.0f, 2.0f, false, true},    // behind, but more than 20 degrees off
      {170.0f, 2.0f, false, false},   // within 20 degrees of straight behind
      {10.0f, 0.0f, true, true},      // fever mode: any angle ahead, no side speed needed
      {150.0f, 0.0f, true, true},
      {170.0f, 0.0f, true, false},    // not even in fever mode
  };
  int kills = 0;
  for (const Row& row : rows) {
    OpponentCartController& o = Rival();
    StandAt(o, row.degrees);
    you->currentSteeringVelocity = row.lateral;
    you->feverModeActive = row.fever;
    you->OnOpponentCollision(ContactWith(o));
    kills += row.knockedOut ? 1 : 0;
    EXPECT_EQ(o.knockedOut(), row.knockedOut) << row.degrees << " degrees, lateral " << row.lateral << ", fever " << row.fever;
    EXPECT_EQ(roster->playerKills, kills);
  }
}

TEST_F(ContactsTest, AGentleNudgeIntoAnOpponentAheadSlowsThePlayerOutsideFeverMode) {
  struct Row {
    float degrees;
    bool fever;
    bool slowed;
  } rows[] = {{20.0f, false, true}, {50.0f, false, false}, {20.0f, true, false}};
  for (const Row& row : rows) {
    OpponentCartController& o = Rival();
    StandAt(o, row.degrees);
    you->cart->accelerationAdditions = 0.0f;
    you->currentSteeringVelocity = 0.1f;
    you->feverModeActive = row.fever;
    you->OnOpponentCollision(ContactWith(o));
    Frames(10);  // into the slow-down's curve
    EXPECT_EQ(you->cart->accelerationAdditions < 0.0f, row.slowed) << row.degrees << " degrees, fever " << row.fever;
    EXPECT_EQ(o.knockedOut(), row.fever);
    Frames(60);  // the slow-down is over
  }
}

TEST_F(ContactsTest, SteeringHardIntoAnOpponentAlongsideKnocksItOutThroughTheTemplatesRelays) {
  OpponentCartController& o = Rival();
  Place(*you, 0.3f);
  Place(o, 0.3f, 1.6f);
  o.cart->acceleration = you->cart->acceleration;  // side by side down the road
  Frames(1);
  Pointer(rk::InputEvent::Kind::PointerDown, 360.0f);
  Frames(1);
  Pointer(rk::InputEvent::Kind::PointerMove, 720.0f);  // hard to the right, into it
  for (int i = 0; i < 60 && !o.knockedOut(); ++i) Frames(1);
  ASSERT_TRUE(o.knockedOut());
  EXPECT_EQ(roster->playerKills, 1);
  EXPECT_TRUE(you->isActive);
  EXPECT_EQ(EffectsNamed(*you, "KillBounce"), 1) << "the hit effect rides with the kart";
  Frames(30);
  EXPECT_EQ(roster->playerKills, 1) << "the bouncing kart passes through";
}

TEST_F(ContactsTest, AKnockOutPaysOnceWhateverTouchesAgain) {
  OpponentCartController& o = Rival();
  StandAt(o, 90.0f);
  you->currentSteeringVelocity = 3.0f;
  const rk::Collision contact = ContactWith(o);
  // Two collider pairs beginning in one step, then the bouncing kart touching again.
  you->OnOpponentCollision(contact);
  you->OnOpponentCollision(contact);
  Frames(3);
  StandAt(o, 90.0f);
  you->OnOpponentCollision(contact);
  o.KillBounce(1.0f);
  EXPECT_EQ(roster->playerKills, 1);
  EXPECT_EQ(roster->killedOpponents.size(), 1u);
  EXPECT_FLOAT_EQ(TheGame().coins, static_cast<float>(state->opponentKillCoinAmount));
  EXPECT_FALSE(you->feverModeActive);

  // An opponent not released yet (held on the grid) or already landed is not racing either.
  OpponentCartController& held = Spawn<OpponentCartController>(opponent);
  StandAt(held, 90.0f);
  you->OnOpponentCollision(ContactWith(held));
  OpponentCartController& landed = Rival();
  landed.finished = true;
  StandAt(landed, 90.0f);
  you->OnOpponentCollision(ContactWith(landed));
  EXPECT_FALSE(held.knockedOut());
  EXPECT_FALSE(landed.knockedOut());
  EXPECT_EQ(roster->playerKills, 1);
}

TEST_F(ContactsTest, EveryThirdKillStartsFeverMode) {
  for (int kill = 1; kill <= 9; ++kill) {
    you->feverModeActive = false;
    Rival().KillBounce(1.0f);
    EXPECT_EQ(you->feverModeActive, kill % 3 == 0) << "kill " << kill;
  }
}

TEST_F(ContactsTest, TheBounceThrowsToTheSideOfTheHitAndZeroCountsAsPositive) {
  struct Row {
    float direction;
    float side;
  } rows[] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {-0.01f, -1.0f}};
  for (const Row& row : rows) {
    OpponentCartController& o = Rival();
    Place(o, 0.3f);
    Frames(1);
    o.KillBounce(row.direction);
    const float lateral = glm::dot(o.cart->rigidbody->velocity(), o.activeSplineSample.right);
    EXPECT_GT(lateral * row.side, 0.0f) << "direction " << row.direction;
    EXPECT_FALSE(o.isActive);
  }
}

TEST_F(ContactsTest, AKnockedOutKartMovesEveryColliderToTheKnockedOutLayer) {
  OpponentCartController& o = Rival();
  o.KillBounce(1.0f);
  std::vector<rk::Collider*> colliders;
  o.gameObject().GetComponentsInChildren<rk::Collider>(colliders, true);
  ASSERT_GE(colliders.size(), 2u) << "the body and the proximity trigger";
  for (const rk::Collider* c : colliders) EXPECT_EQ(c->gameObject().layer(), 9) << c->gameObject().name;
  // The knocked-out layer meets the road and the pickups: a trigger left on there would keep
  // testing the track's triangles and take coins and item boxes for a kart out of the race.
  for (const rk::Collider* c : colliders) {
    if (!c->isTrigger()) continue;
    EXPECT_FALSE(c->enabled()) << c->gameObject().name << " is off once knocked out";
  }
}

TEST_F(ContactsTest, ACatchupPassesToTheOpponentRightBehindThePlayerOnly) {
  // The catching-up leader is knocked out with a second opponent somewhere behind it.
  const struct {
    const char* what;
    float otherAt;    ///< where the second opponent is (the leader is at 0.6)
    bool playerLast;  ///< the standings: leader, player, other or leader, other, player
    bool passed;      ///< the other opponent catches up in the leader's place
  } rows[] = {
      {"the other right behind the player", 0.4f, false, true},
      {"the player last: nobody behind it to pass the catch-up to", 0.55f, true, false},
  };
  for (const auto& row : rows) {
    OpponentCartController& leader = Rival();
    OpponentCartController& other = Rival();
    Place(leader, 0.6f);
    Place(other, row.otherAt);
    Frames(1);
    leader.PlayerCatchup(true);
    ASSERT_TRUE(leader.catchingUp()) << row.what;
    if (row.playerLast) {
      roster->activeCarts = {leader.cart, other.cart, you->cart};
    } else {
      roster->activeCarts = {leader.cart, you->cart, other.cart};
    }
    leader.KillBounce(1.0f);
    EXPECT_EQ(other.catchingUp(), row.passed) << row.what;
  }
}

TEST_F(ContactsTest, GroundEndsAGlideOnlyAfterItsFirstQuarterSecond) {
  for (const int layer : {10, 12}) {
    const rk::Collision ground = Ground(layer, "OfftrackLegal");
    you->Glide(false);
    Frames(2);
    you->OnTrackCollisionEnter(ground);
    EXPECT_TRUE(you->isGliding) << "layer " << layer << " early";
    Frames(20);  // past 0.25 s of the jump phase
    you->OnTrackCollisionEnter(ground);
    EXPECT_FALSE(you->isGliding) << "layer " << layer << " late";
    EXPECT_TRUE(you->isActive);
    Frames(2);
  }
}

TEST_F(ContactsTest, OffTrackGroundKillsOnlyARacingPlayerAndNotOnLegalGround) {
  TheGame().currentGameState = EGameState::InGame;
  you->OnTrackCollisionEnter(Ground(12, "OfftrackLegal"));
  you->OnTrackCollisionEnter(Ground(0));
  EXPECT_TRUE(you->isActive);
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);

  you->SetControllerActive(false);
  you->OnTrackCollisionEnter(Ground(12));
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame) << "an inactive kart does not die";

  you->SetControllerActive(true);
  you->OnTrackCollisionEnter(Ground(12));
  EXPECT_FALSE(you->isActive);
  EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
}

TEST_F(ContactsTest, AReviveStandsTheKartBetweenTwoAndAHalfAndNinetyPercent) {
  struct Row {
    float percent;
    float expected;
  } rows[] = {{0.005f, 0.025f}, {0.5f, 0.5f}, {0.97f, 0.9f}};
  for (const Row& row : rows) {
    you->SetControllerDead();
    Place(*you, row.percent, 3.0f);
    Frames(1);
    you->Revive();
    EXPECT_TRUE(you->isActive);
    EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);
    const rk::Vec3 at = you->cart->rigidbody->position();
    EXPECT_NEAR(at.z, row.expected * kRoadLength, 0.5f) << row.percent;
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 1.0f, 0.05f);
  }
}

TEST_F(ContactsTest, AReviveReadsTheFingerAgain) {
  Pointer(rk::InputEvent::Kind::PointerDown, 360.0f);
  Frames(1);
  ASSERT_TRUE(you->isSteering);
  you->SetControllerDead();
  Pointer(rk::InputEvent::Kind::PointerUp, 360.0f);  // lifted while dead: the kart never hears it
  Frames(1);
  ASSERT_TRUE(you->isSteering);
  you->Revive();
  EXPECT_FALSE(you->isSteering);

  Pointer(rk::InputEvent::Kind::PointerDown, 360.0f);
  Frames(1);
  you->SetControllerDead();
  Frames(1);
  you->Revive();
  EXPECT_TRUE(you->isSteering) << "a finger still down steers on";
}

TEST_F(ContactsTest, ARevivedKartThatJumpsAgainLaysNoSecondArcOfFlyingCoins) {
  CameraController& cam = engine.CreateObject("Camera Rig").AddComponent<CameraController>();
  cam.SetTrackSpline(track_.Get());
  Frames(1);
  int arcs = 0;
  you->OnFinishGlideStart.Add([&arcs](float) { ++arcs; });
  you->FinishJump();
  Frames(120);
  ASSERT_EQ(arcs, 1);
  you->OnTrackCollisionEnter(Ground(12));  // crashes off the track in the glide
  ASSERT_FALSE(you->isActive);
  Frames(2);
  ASSERT_TRUE(cam.playerFinished);
  you->Revive();
  EXPECT_FALSE(cam.playerFinished) << "the camera is back on the road";
  EXPECT_FALSE(cam.isFlying);
  EXPECT_FALSE(cam.isPlayerDead());
  you->FinishJump();
  Frames(120);
  EXPECT_EQ(arcs, 1);
}

TEST_F(ContactsTest, ConfettiRidesOnTheKartAtItsTemplatesPlaceInEveryColour) {
  you->FinishConfetti();
  ASSERT_EQ(EffectsNamed(*you, "Confetti"), 1);
  for (const rk::Transform* child : you->cart->cartVisuals->transform().children()) {
    if (child->gameObject().name.rfind("Confetti", 0) != 0) continue;
    EXPECT_NEAR(child->localPosition().y, GameAssets::Get().racers.looks.tagHeight, 1e-4f);
    std::vector<rk::ParticleSystem*> papers;
    child->gameObject().GetComponentsInChildren<rk::ParticleSystem>(papers, true);
    EXPECT_EQ(papers.size(), GameAssets::Get().racers.confettiColors.size() + 1);
  }
}

TEST_F(ContactsTest, TheKillTutorialSlowsTimeUntilItHasBeenDismissed) {
  UserInterfaceController& ui = engine.CreateObject("UserInterface").AddComponent<UserInterfaceController>();
  Frames(1);
  OpponentCartController& o = Rival();
  StandAt(o, 90.0f);
  you->currentSteeringVelocity = 3.0f;
  you->OnOpponentCollision(ContactWith(o));
  EXPECT_TRUE(ui.popups().tutorialKillVisible);
  EXPECT_FLOAT_EQ(engine.time().timeScale, ui.popups().tutorialGlidingTimeScale);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, ui.popups().tutorialGlidingTimeScale / 60.0f);
  engine.time().timeScale = 1.0f;
  engine.time().fixedDeltaTime = 1.0f / 60.0f;
  engine.prefs().SetInt("tutorialKill", -1);
  ui.popups().tutorialKillVisible = false;
  ui.CheckKillTutorial();
  EXPECT_FALSE(ui.popups().tutorialKillVisible);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
}

/// Karts in the cohort whose opponents roll random catch-ups.
class ProximityExitTest : public ContactsTest {
 protected:
  void SetUp() override {
    cohort = "NewEnemyBehavior";
    ContactsTest::SetUp();
  }
  /// An opponent just behind the player, inside its proximity box, with its random roll spent.
  OpponentCartController& Beside() {
    OpponentCartController& o = Rival();
    o.cart->rigidbody->SetKinematic(true);
    you->cart->rigidbody->SetKinematic(true);
    Place(o, 0.495f, 2.0f);
    Place(*you, 0.5f);
    Frames(2);
    o.randomCatchupProbability = 0.0f;
    o.PlayerCatchup(false);
    EXPECT_TRUE(o.nearPlayer());
    EXPECT_FALSE(o.randomCatchupArmed());
    return o;
  }
};

TEST_F(ProximityExitTest, ThePlayerLeavingAheadReArmsARacingOpponentOnly) {
  OpponentCartController& racing = Beside();
  Place(*you, 0.6f);
  Frames(2);
  EXPECT_FALSE(racing.nearPlayer());
  EXPECT_TRUE(racing.randomCatchupArmed());
}

TEST_F(ProximityExitTest, AKnockedOutOrDeactivatedKartForgetsThePlayerWithoutReArming) {
  OpponentCartController& out = Beside();
  out.KillBounce(1.0f);
  Frames(2);
  EXPECT_FALSE(out.nearPlayer()) << "the knocked-out layer meets no karts";
  EXPECT_FALSE(out.randomCatchupArmed()) << "a kart out of the race is not offered catch-ups";

  OpponentCartController& stopped = Beside();
  stopped.SetControllerActive(false);
  Place(*you, 0.6f);
  Frames(2);
  EXPECT_FALSE(stopped.nearPlayer());
  EXPECT_FALSE(stopped.randomCatchupArmed());

  // The player's body leaving the world while it is ahead is not the player driving away.
  OpponentCartController& left = Beside();
  rk::Collider& body = *you->gameObject().transform().Find("Body")->gameObject().GetComponent<rk::Collider>();
  body.SetEnabled(false);
  EXPECT_FALSE(left.nearPlayer());
  EXPECT_FALSE(left.randomCatchupArmed());
  body.SetEnabled(true);

  OpponentCartController& hidden = Beside();
  hidden.gameObject().SetActive(false);
  EXPECT_FALSE(hidden.nearPlayer()) << "its relay hears no exit once deactivated";
}

}  // namespace
}  // namespace game::test
