// The opponents' catch-up, proximity and lanes, and the finish jump of both real templates.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/Difficulty.h"
#include "game/race/GameState.h"
#include "game/track/objects/FinishJumpTrigger.h"
#include "game/track/RacingUtilityController.h"
#include "RacerFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

// Spawns a player and an opponent and makes both kinematic, so they stay where a test puts them
// and a catch-up's jump can be measured exactly. Tests that need real driving release the karts
// and turn kinematic off again.
class OpponentCartControllerTest : public RacerFixture {
 protected:
  void SetUp() override {
    RacerFixture::SetUp();
    you = &Spawn<PlayerCartController>(player);
    rival = &Spawn<OpponentCartController>(opponent);
    // Both stand still where the tests put them.
    you->cart->rigidbody->SetKinematic(true);
    rival->cart->rigidbody->SetKinematic(true);
  }

  // Puts the player 6 to the side of the opponent's line. The frame that follows lets both karts
  // take in their new places before a test offers a catch-up.
  void Stand(float rivalPercent, float playerPercent) {
    Place(*rival, rivalPercent);
    Place(*you, playerPercent, 6.0f);
    Frames(1);
  }

  // The test road runs along z, so a place on it in percent times kRoadLength is directly
  // comparable with this.
  [[nodiscard]] float RivalZ() const { return rival->cart->rigidbody->position().z; }

  PlayerCartController* you = nullptr;
  // The catch-up limit test points this at a newly spawned opponent for each row.
  OpponentCartController* rival = nullptr;
};

TEST_F(OpponentCartControllerTest, ACatchupJumpsOnlyFromFarBehindAndNeverPastItsLimit) {
  const float limit = rival->catchupMaxTrackPercentRemaining;
  const float jump = rival->catchupCheatJumpPlayerPercentOffset;
  ASSERT_LT(limit, 0.95f);
  struct Row {
    const char* name;
    float rival, player;
    bool starts;
    float expectedPercent;  ///< where the rival stands right after the offer
  };
  // In the near row the opponent is half an offset behind the player. With an offset of 0.1 it
  // would stand at 0.45 while the jump's target is 0.4, so jumping would throw it backwards; it
  // has to start from where it is.
  const Row rows[] = {
      {"far behind: jumps to the offset behind the player", 0.1f, 0.5f, true, 0.5f - jump},
      {"near: starts but stays", 0.5f - jump * 0.5f, 0.5f, true, 0.5f - jump * 0.5f},
      {"past the limit: nothing", limit + 0.02f, 0.95f, false, limit + 0.02f},
  };
  for (const Row& r : rows) {
    rival = &Spawn<OpponentCartController>(opponent);  // a fresh opponent, no catch-up running
    rival->cart->rigidbody->SetKinematic(true);
    Stand(r.rival, r.player);
    // Passing true offers the catch-up directly, without the cohort flag that the random offer
    // made with false depends on.
    rival->PlayerCatchup(true);
    EXPECT_EQ(rival->catchingUp(), r.starts) << r.name;
    EXPECT_NEAR(RivalZ(), r.expectedPercent * kRoadLength, 1e-2f) << r.name;
    if (r.starts) {
      // A new catch-up restarts from its jump, even while one runs.
      Stand(0.05f, r.player);
      // Moved back to 0.05, the opponent is far behind in both rows that get here, so the second
      // offer has to jump even if the first one did not.
      rival->PlayerCatchup(true);
      EXPECT_TRUE(rival->catchingUp()) << r.name;
      EXPECT_NEAR(RivalZ(), (r.player - jump) * kRoadLength, 1e-2f) << r.name << ", restarted";
    }
  }
}

TEST_F(OpponentCartControllerTest, ACatchupSpeedsUpUntilItLeadsThenFadesOut) {
  Stand(0.3f, 0.4f);
  Release(*you);
  Release(*rival);
  you->cart->rigidbody->SetKinematic(false);
  rival->cart->rigidbody->SetKinematic(false);
  rival->PlayerCatchup(true);
  // The speed-up begins after catchupDelay seconds. Dividing by the frame length turns that into
  // frames, and the 5 extra cover the rounding down.
  Frames(static_cast<int>(rival->catchupDelay / kFrame) + 5);
  Frames(30);
  EXPECT_GT(rival->cart->accelerationAdditions, 0.0f) << "speeding up behind the player";
  // The speed-up holds until the lead is built, then the extra speed fades.
  float peak = rival->cart->accelerationAdditions;
  int frames = 0;
  // The peak follows the speed-up while it grows, so the loop ends on a real fall to 80 percent of
  // the highest value, or after 20 * 60 = 1200 frames.
  while (rival->cart->accelerationAdditions > peak * 0.8f && frames < 20 * 60) {
    peak = std::max(peak, rival->cart->accelerationAdditions);
    Frames(1);
    ++frames;
  }
  // The distance checked next has no sign, so this comparison is what shows that the opponent is
  // ahead and not behind.
  ASSERT_GT(rival->activeSplineSample.percent, you->activeSplineSample.percent) << "it got ahead before fading";
  EXPECT_GE(rk::Distance(rival->cart->rigidbody->position(), you->cart->rigidbody->position()),
            rival->catchupLeadMaxLead.x - 1.0f);
  EXPECT_TRUE(rival->catchingUp()) << "until the extra speed has faded away";
  Frames(30);
  // From about 80 percent of the peak to under 60 percent in 30 frames shows a continuing fade,
  // not a single dip.
  EXPECT_LT(rival->cart->accelerationAdditions, peak * 0.6f);
}

TEST_F(OpponentCartControllerTest, RandomCatchupsNeedTheCohortFlag) {
  Stand(0.1f, 0.5f);
  // With a probability of 1 the roll cannot be what stops the catch-up, which leaves the cohort
  // flag this fixture does not set.
  rival->randomCatchupProbability = 1.0f;
  rival->PlayerCatchup(false);
  EXPECT_FALSE(rival->catchingUp());
  EXPECT_NEAR(RivalZ(), 0.1f * kRoadLength, 1e-2f);
}

TEST_F(OpponentCartControllerTest, AtHigherLevelsOpponentsDriveFasterAndLeanIntoThePlayersLane) {
  const DifficultyTuning& curves = *rival->difficulty;
  const int saved = TheGame().level;
  struct Row {
    int level;
  };
  for (const Row r : {Row{0}, Row{150}}) {
    // The level has to be set before the spawn, because the new opponent is expected to have its
    // pace, aggression and catch-up probability already.
    TheGame().level = r.level;
    OpponentCartController& o = Spawn<OpponentCartController>(opponent);
    const Difficulty d = Difficulty::At(curves, r.level);
    // The acceleration is drawn from a range and scaled by the level's pace: a range of 10 to 12
    // at a pace of 1.1 would allow 11 to 13.2. The small margin absorbs float rounding.
    EXPECT_GE(o.cart->acceleration, o.acceleration.x * d.opponentPace - 1e-3f) << "level " << r.level;
    EXPECT_LE(o.cart->acceleration, o.acceleration.y * d.opponentPace + 1e-3f) << "level " << r.level;
    EXPECT_FLOAT_EQ(o.aggression(), d.opponentAggression);
    EXPECT_FLOAT_EQ(o.randomCatchupProbability, d.catchupProbability);
    engine.Destroy(o.gameObject());
  }
  EXPECT_GT(Difficulty::At(curves, 150).opponentPace, Difficulty::At(curves, 0).opponentPace);

  // A kart beside the player at a hard level steers its lane toward the player's.
  TheGame().level = 150;
  OpponentCartController& hard = Spawn<OpponentCartController>(opponent);
  hard.steeringMultiplier = 0.0f;  // no wander: only its own lane and the lean
  Place(*you, 0.3f, 3.0f);
  Place(hard, 0.3f, -1.0f);
  Release(*you);
  Release(hard);
  hard.cart->rigidbody->SetKinematic(false);
  Frames(2);
  ASSERT_TRUE(hard.nearPlayer());
  for (int i = 0; i < 30; ++i) {
    // The player is still kinematic, so it is carried by hand, from 0.3 to 0.3145 over the 30
    // frames, to stay beside the moving opponent.
    Place(*you, 0.3f + 0.0005f * static_cast<float>(i), 3.0f);  // the player holds its lane alongside
    Frames(1);
  }
  const float x = hard.cart->rigidbody->position().x;
  // Measured from the opponent's own lane, because with the wander switched off that is where it
  // would steer without the lean.
  EXPECT_GT(x, hard.ownLane() + 0.5f) << "it leans toward the player's lane";
  TheGame().level = saved;
}

TEST_F(OpponentCartControllerTest, TheProximityTriggerNoticesThePlayerAndOnlyThePlayer) {
  Stand(0.5f, 0.2f);
  EXPECT_FALSE(rival->nearPlayer());
  OpponentCartController& other = Spawn<OpponentCartController>(opponent);
  other.cart->rigidbody->SetKinematic(true);
  // The second opponent stands 1.5 to one side and the player later 1.5 to the other, so the
  // trigger must tell them apart by what they are, not by distance.
  Place(other, 0.5f, 1.5f);
  Frames(2);
  EXPECT_FALSE(rival->nearPlayer()) << "another opponent is not the player";
  Place(*you, 0.5f, -1.5f);
  Frames(2);
  EXPECT_TRUE(rival->nearPlayer());
  Place(*you, 0.8f);
  Frames(2);
  EXPECT_FALSE(rival->nearPlayer());
}

TEST_F(OpponentCartControllerTest, LanesStayInsideTheClampAroundTheOpponentsOwnLane) {
  Stand(0.05f, 0.01f);
  Release(*rival);
  rival->cart->rigidbody->SetKinematic(false);
  // A third of the clamp for the lane leaves at least two thirds for wandering on either side:
  // with a clamp of 3, lanes lie between -1 and 1.
  EXPECT_LE(std::abs(rival->ownLane()), rival->steeringClamp / 3.0f);
  float widest = 0.0f;
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    // Keeps the largest sideways distance over all 600 frames, since a brief swing outside the
    // clamp could be over by the last one. The check allows 0.25 of overshoot.
    widest = std::max(widest, std::abs(rival->cart->rigidbody->position().x));
  }
  EXPECT_GT(rival->activeSplineSample.percent, 0.2) << "it drives down the road";
  EXPECT_LE(widest, rival->steeringClamp + 0.25f);
}

TEST_F(OpponentCartControllerTest, BothRealKartsJumpAtTheFinishTriggerOnceAndGlide) {
  rk::GameObject& trigger = engine.CreateObject("FinishJumpTrigger");
  trigger.transform().SetPosition(rk::Vec3(0.0f, 2.0f, 0.9f * kRoadLength));
  // The box is 20 wide around the middle of the road, so both karts, 2 to either side, drive
  // through it. They start at 0.85 and meet it at 0.9.
  trigger.AddComponent<rk::BoxCollider>(rk::Vec3(20.0f, 8.0f, 3.0f)).SetTrigger(true);
  trigger.AddComponent<FinishJumpTrigger>();
  RacingUtilityController& course = engine.CreateObject("Course").AddComponent<RacingUtilityController>();
  rk::GameObject& target = engine.CreateObject("LandingTarget");
  target.transform().SetPosition(rk::Vec3(0.0f, -10.0f, kRoadLength + 80.0f));
  // The target lies 80 beyond the end of the road and 10 below it, so a kart heading for it must
  // pass kRoadLength and be falling.
  course.landingTarget = target;
  int playerRaised = 0, rivalRaised = 0;
  you->OnFinishGlideStart.Add([&](float) { ++playerRaised; });
  rival->OnFinishGlideStart.Add([&](float) { ++rivalRaised; });
  Place(*you, 0.85f, 2.0f);
  Place(*rival, 0.85f, -2.0f);
  for (CartController* c : {static_cast<CartController*>(you), static_cast<CartController*>(rival)}) {
    Release(*c);
    c->cart->rigidbody->SetKinematic(false);
  }
  for (int i = 0; i < 120 && !(you->isGliding && rival->gliding()); ++i) Frames(1);
  EXPECT_TRUE(you->isGliding);
  EXPECT_TRUE(rival->gliding());
  // The long wait gives a repeated jump time to show up: the counters would then read more than 1.
  Frames(180);
  EXPECT_EQ(playerRaised, 1);
  EXPECT_EQ(rivalRaised, 1);
  EXPECT_GT(rival->cart->rigidbody->position().z, kRoadLength) << "it flies on toward the landing target";
  EXPECT_LT(rival->cart->rigidbody->velocity().y, 0.0f);
}

}  // namespace
}  // namespace game::test
