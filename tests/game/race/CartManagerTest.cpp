#include <gtest/gtest.h>

#include "../GameFixture.h"
#include "../KartFixture.h"
#include "engine/core/Data.h"
#include "engine/physics/Collision.h"
#include "game/presentation/camera/CameraController.h"
#include "game/progression/UserProgression.h"
#include "../TheGame.h"

namespace game::test {
namespace {

/// Upgrades whose Speed factor at stage 0 is `speed`.
std::shared_ptr<UserProgression> SpeedAt(float speed) {
  const std::string v = std::to_string(speed);
  const std::string text = R"({"upgrades": {"keys": ["Speed", "Coins"], "values": [)"
                           R"({"valueRange": [)" + v + R"(, 2], "displayRange": [1, 2], "stages": 5, "cost": 100},)"
                           R"({"valueRange": [1, 2], "displayRange": [1, 2], "stages": 5, "cost": 100}]}})";
  return UserProgression::FromData(rk::DataFile::Parse(text, "upgrades-test.json").root());
}

class CartManagerTest : public KartFixture {
 protected:
  void SetUp() override {
    KartFixture::SetUp();
    state->preGameDelay = 0;
    camera = &engine.CreateObject("Camera").AddComponent<CameraController>();
    camera->positionSmoothing = 8.0f;
    BuildTrack({rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 200}), rk::SplinePoint({0, 0, 400})});
    rk::GameObject& opponent = KartTemplate<OpponentCartController>();
    opponent.GetComponent<OpponentCartController>()->startAdvantage = {0.02f, 0.25f};
    roster->opponentTemplate = opponent.GetComponent<OpponentCartController>();
    roster->playerTemplate = KartTemplate<PlayerCartController>().GetComponent<PlayerCartController>();
    roster->opponentCount = 7;
  }

  /// Enters PreGame (the roster spawns) and presses start; the karts are released a frame later.
  void StartAndRelease() {
    Frames(1);
    state->StartGame();
    Frames(2);
  }

  CameraController* camera = nullptr;
};

TEST_F(CartManagerTest, SevenOpponentsMakeEightKartsOpponentsFirstAllHeld) {
  Frames(1);  // the game state enters PreGame and the roster spawns
  ASSERT_EQ(roster->activeCarts.size(), 8u);
  ASSERT_EQ(roster->opponentCarts.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(roster->activeCarts[i]->cartController(), roster->opponentCarts[i].Get()) << "kart " << i;
  ASSERT_TRUE(roster->playerCart);
  EXPECT_EQ(roster->activeCarts[7]->cartController(), roster->playerCart.Get());
  for (const auto& cart : roster->activeCarts) {
    EXPECT_FALSE(cart->isActive);
    EXPECT_TRUE(cart->rigidbody->isKinematic());
    EXPECT_FALSE(cart->cartController()->isActive);
  }
}

struct SpeedRow {
  float speed;
  float kartFactor;    // on the karts' template speed
  float cameraFactor;  // on the camera's authored smoothing
  float startFactor;   // on the opponents' start range
};

class SpeedUpgradeTest : public CartManagerTest, public ::testing::WithParamInterface<SpeedRow> {};

TEST_P(SpeedUpgradeTest, IsAppliedOnceFromTheStageHoweverOftenItRuns) {
  const SpeedRow r = GetParam();
  roster->userProgression = SpeedAt(r.speed);
  StartAndRelease();  // applied in pre-game and again at the start
  const auto check = [&](const char* when) {
    const Cart& player = *roster->playerCart->cart;
    EXPECT_NEAR(player.acceleration, 20.0f * r.kartFactor, 1e-3f) << when;
    EXPECT_NEAR(player.initialAcceleration, 20.0f * r.kartFactor, 1e-3f) << when;
    EXPECT_NEAR(roster->opponentCarts[3]->cart->acceleration, 20.0f * r.kartFactor, 1e-3f) << when;
    EXPECT_NEAR(camera->positionSmoothing, 8.0f * r.cameraFactor, 1e-3f) << when;
    EXPECT_NEAR(roster->opponentCarts[0]->startAdvantage.x, 0.02f * r.startFactor, 1e-5f) << when;
    EXPECT_NEAR(roster->opponentCarts[0]->startAdvantage.y, 0.25f * r.startFactor, 1e-5f) << when;
    EXPECT_NEAR(engine.GetSystem<rk::PhysicsWorld>()->gravity().y, roster->defaultGravity * r.speed, 1e-4f) << when;
  };
  check("after the start");
  roster->ApplySpeedUpgrade();
  roster->ApplySpeedUpgrade();
  check("applied twice more");
  EXPECT_TRUE(roster->playerCart->cart->isActive) << "released";
}

INSTANTIATE_TEST_SUITE_P(Values, SpeedUpgradeTest,
                         ::testing::Values(SpeedRow{1.1f, 1.1f, 0.95f * 1.1f, 1.0f},
                                           SpeedRow{1.0f, 1.0f, 0.95f, 1.0f},
                                           // a slower field also starts closer, once
                                           SpeedRow{0.9f, 0.9f, 0.95f * 0.9f, 0.9f}));

TEST_F(CartManagerTest, AtEveryStageTheKartsRaceAtTheSpeedTheShopShows) {
  // The shipped upgrades: the shop shows a speed per stage, and the player's kart races at its
  // template speed in the same proportion, a stage bought on the grid replacing the old one.
  std::shared_ptr<UserProgression> upgrades = UserProgression::Load(std::filesystem::path(RAMKART_ASSET_DIR) / "upgrades.json");
  roster->userProgression = upgrades;
  Frames(1);  // pre-game: spawned and applied once
  const Cart& player = *roster->playerCart->cart;
  const Cart& opponent = *roster->opponentCarts[2]->cart;
  const float shownAtZero = upgrades->GetUpgradeDisplay(UpgradeType::Speed, false);
  const int stages = upgrades->upgrades.at(UpgradeType::Speed).stages;
  ASSERT_GT(stages, 0);
  for (int stage = 0; stage <= stages; ++stage) {
    if (stage > 0) upgrades->IncrementUpgrade(UpgradeType::Speed, 1);
    roster->ApplySpeedUpgrade();
    const float shown = upgrades->GetUpgradeDisplay(UpgradeType::Speed, false);
    EXPECT_NEAR(player.acceleration / player.baseAcceleration, shown / shownAtZero, 1e-5f) << "stage " << stage;
    EXPECT_NEAR(player.acceleration * shownAtZero / player.baseAcceleration, shown, 1e-3f) << "stage " << stage;
    EXPECT_NEAR(opponent.acceleration / opponent.baseAcceleration, shown / shownAtZero, 1e-5f) << "stage " << stage;
    EXPECT_NEAR(camera->positionSmoothing, 8.0f * 0.95f * upgrades->GetUpgradeValue(UpgradeType::Speed, false), 1e-4f)
        << "stage " << stage;
  }
  // The start applies it once more: the last stage's speed, not its square.
  state->StartGame();
  Frames(2);
  EXPECT_NEAR(player.acceleration * shownAtZero / player.baseAcceleration,
              upgrades->GetUpgradeDisplay(UpgradeType::Speed, false), 1e-3f);
}

TEST_F(CartManagerTest, TheAuthoredGravityIsTheArcadeGravityTheKartsWereTunedFor) {
  // The physics settings carry the gravity the kart tuning was worked out under; at Speed 1 the
  // roster must set exactly that, not a second, different pull.
  const rk::Vec3 tuned = engine.GetSystem<rk::PhysicsWorld>()->gravity();
  GameAssets::Load(RAMKART_ASSET_DIR);
  roster->defaultGravity = GameAssets::Get().roster.defaultGravity;
  roster->userProgression = SpeedAt(1.0f);
  roster->ApplySpeedUpgrade();
  EXPECT_EQ(engine.GetSystem<rk::PhysicsWorld>()->gravity(), tuned);
}

TEST_F(CartManagerTest, TheReleaseWakesOnlyTheKartsTheHoldStopped) {
  StartAndRelease();
  Cart& landed = *roster->activeCarts[0];
  Cart& crashed = *roster->activeCarts[1];
  Cart& racing = *roster->activeCarts[2];
  // One kart lands and one leaves the track while the rest race on.
  rk::GameObject& pad = engine.CreateObject("Pad");
  pad.tag = "Landing";
  rk::Collision touch;
  touch.gameObject = &pad;
  landed.cartController()->OnLandingCollisionEnter(touch);
  crashed.cartController()->SetControllerDead();
  Frames(90);
  ASSERT_TRUE(landed.cartController()->landed());
  const float landedProgress = landed.cartController()->trackProgress;
  ASSERT_FALSE(crashed.isActive);

  // The revive offer holds the karts while its video plays, then lets them go.
  roster->ToggleCartsActive(false, true);
  EXPECT_FALSE(racing.isActive);
  EXPECT_TRUE(racing.rigidbody->isKinematic());
  roster->ToggleCartsActive(true, false);
  Frames(2);

  EXPECT_TRUE(racing.isActive);
  EXPECT_TRUE(racing.cartController()->isActive);
  EXPECT_FALSE(racing.rigidbody->isKinematic());
  EXPECT_FALSE(landed.isActive);
  EXPECT_FALSE(landed.cartController()->isActive);
  EXPECT_EQ(landed.cartController()->trackProgress, landedProgress) << "a landed kart keeps its place ahead";
  EXPECT_FALSE(crashed.isActive);
  EXPECT_FALSE(crashed.cartController()->isActive);
}

class CatchupCohortTest : public CartManagerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (*GetParam()) cohort = GetParam();
    CartManagerTest::SetUp();
    roster->opponentCount = 5;
    roster->onCatchupOffered.Add([this](OpponentCartController& o) { offered.push_back(&o); });
  }

  /// Gives every kart a progress, leader first in `order` (indices into the spawn order).
  void Standings(const std::vector<int>& order) {
    std::vector<Cart*> spawned;
    for (const auto& o : roster->opponentCarts) spawned.push_back(o->cart.Get());
    spawned.push_back(roster->playerCart->cart.Get());
    for (std::size_t place = 0; place < order.size(); ++place) {
      CartController* c = spawned[static_cast<std::size_t>(order[place])]->cartController();
      c->SetControllerActive(false);  // progress stays as written
      c->trackProgress = 1.0f - 0.1f * static_cast<float>(place);
    }
  }

  std::vector<OpponentCartController*> offered;
};

TEST_P(CatchupCohortTest, OpponentsBehindThePlayerAreAskedOnlyOnAChangeOfPlace) {
  const bool asks = std::string(GetParam()) == "NewEnemyBehavior" || std::string(GetParam()) == "MediumEnemyDifficulty";
  StartAndRelease();
  const int player = 5;
  Standings({0, 1, 2, player, 3, 4});  // the player in fourth place (index 3)
  Frames(1);
  offered.clear();
  roster->playerCart->playerPlacement = 3;
  Frames(1);
  EXPECT_TRUE(offered.empty()) << "no change of place";

  Standings({0, 1, player, 2, 3, 4});  // overtakes into index 2
  Frames(1);
  if (asks) {
    ASSERT_EQ(offered.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(offered[k], roster->activeCarts[3 + k]->cartController()) << k;
    EXPECT_EQ(roster->playerCart->playerPlacement, 2);
  } else {
    EXPECT_TRUE(offered.empty());
  }
  offered.clear();
  Frames(1);
  EXPECT_TRUE(offered.empty()) << "the next frame, with no change of place";

  Standings({0, 1, 2, 3, player, 4});  // drops back to index 4: a change of place too
  Frames(1);
  EXPECT_EQ(offered.size(), asks ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cohorts, CatchupCohortTest,
                         ::testing::Values("NewEnemyBehavior", "MediumEnemyDifficulty", "NewEnemyCount", ""));

TEST_F(CartManagerTest, TwoKnockOutsLeaveTheStandingsAndAreCountedInOrder) {
  StartAndRelease();
  int raised = 0;
  int killsSeen = 0;
  TheGame().OnOpponentKill.Add([&] {
    ++raised;
    killsSeen = roster->playerKills;  // already counted when the list is raised
  });
  OpponentCartController* first = roster->opponentCarts[4].Get();
  OpponentCartController* second = roster->opponentCarts[1].Get();
  roster->KillOpponent(first);
  roster->KillOpponent(second);
  EXPECT_EQ(roster->playerKills, 2);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(killsSeen, 2);
  EXPECT_EQ(roster->activeCarts.size(), 6u);
  EXPECT_EQ(roster->opponentCarts.size(), 5u);
  ASSERT_EQ(roster->killedOpponents.size(), 2u);
  EXPECT_EQ(roster->killedOpponents[0].Get(), first->cart.Get());
  EXPECT_EQ(roster->killedOpponents[1].Get(), second->cart.Get());
  // A hold and release after the knock-outs leaves the knocked-out karts alone.
  first->SetControllerActive(false);
  second->SetControllerActive(false);
  roster->ToggleCartsActive(false, true);
  roster->ToggleCartsActive(true, false);
  EXPECT_FALSE(first->isActive);
  EXPECT_FALSE(second->isActive);
}

TEST(CartManagerCohort, TheBigFieldCohortRaces19Opponents) {
  GameFixture f("NewEnemyCount");
  f.StartRace();
  ASSERT_NE(TheGame().cartManager.Get(), nullptr);
  EXPECT_EQ(TheGame().cartManager.Get()->opponentCount, 19);
}

}  // namespace
}  // namespace game::test
