// The track objects acting on karts: pads and obstacles, coins and flying coins, item boxes and
// the homing rocket.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Data.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/TrackObjectTemplates.h"
#include "game/app/GameAssets.h"
#include "game/track/TrackObjectTemplates.h"
#include "game/core/TriggerEvent.h"
#include "game/track/objects/Fan.h"
#include "game/progression/UserProgression.h"
#include "game/track/objects/BoostPad.h"
#include "game/track/objects/Coin.h"
#include "game/track/objects/Item.h"
#include "game/track/objects/ItemPickup.h"
#include "game/track/objects/RacingUtilitySlow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/UIPopup.h"
#include "tests/game/KartFixture.h"
#include "tests/game/UpgradeFixture.h"
#include "tests/game/screens/InterfaceFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

// Gives each test an engine with an interface and a zero coin balance, and builds karts, effects
// and obstacles for it. Most tests then call the trigger handlers by hand with one of the kart's
// child colliders, which fixes the order of contacts without relying on physics.
class TrackObjectsTest : public KartFixture {
 protected:
  void SetUp() override {
    KartFixture::SetUp();
    ui = &AddInterface(engine);
    TheGame().coins = 0.0f;
  }

  /// Coins on their way to a counter: clones of the coin template.
  std::size_t FlyingCoins() const { return engine.FindObjectsOfType<CoinPickup>().size(); }

  /// A racing kart whose body collider sits on a child, as on the game's karts, plus a second
  /// child collider: track objects must find the kart from either and pay once.
  template <typename Controller>
  Cart& Kart(const rk::Vec3& position) {
    rk::GameObject& t = KartTemplate<Controller>();
    for (const char* name : {"Body", "Nose"}) {
      // The colliders go on the template before it is instantiated, so the clone gets them as
      // children of its own.
      rk::GameObject& c = engine.CreateTemplate(name, &t.transform());
      c.AddComponent<rk::SphereCollider>(0.4f, rk::Vec3(0.0f, 0.5f, 0.0f));
    }
    rk::GameObject& kart = engine.Instantiate(t, position, rk::kIdentity);
    Cart& cart = *kart.GetComponent<Cart>();
    Frames(1);
    // Puts the kart back at the requested place after the frame above, in which it may have moved.
    cart.SetPosition(position);
    cart.SetActive(true, true, true);
    return cart;
  }
  // Child 0 is the body and any other number the nose. Only direct children of the kart are
  // searched.
  static rk::Collider& Collider(Cart& cart, int child = 0) {
    const char* name = child == 0 ? "Body" : "Nose";
    for (rk::Transform* c : cart.transform().children())
      if (c->gameObject().name == name) return *c->gameObject().GetComponent<rk::Collider>();
    throw std::logic_error("no such collider");
  }
  static rk::ParticleSystem& Effect(rk::GameObject& on) {
    rk::GameObject& o = on.engine().CreateObject("Effect", &on.transform());
    rk::ParticleSystem& ps = o.AddComponent<rk::ParticleSystem>();
    ps.playOnAwake = false;
    ps.looping = false;
    // The cone test reads the first burst, so there has to be one.
    ps.bursts.push_back({});
    // Leaves the effect stopped, so a later isPlaying can only be true because something played
    // it.
    ps.Stop(true, true);
    return ps;
  }

  /// An obstacle: a slowing pad with its obstacle listener.
  RacingUtilitySlow& Obstacle(RacingUtilitySlowType type) {
    rk::GameObject& o = engine.CreateObject("Obstacle");
    BoostPad& pad = o.AddComponent<BoostPad>();
    pad.isSlow = true;
    pad.boostStrength = -0.5f;
    pad.boostDuration = 1.0f;
    RacingUtilitySlow& slow = o.AddComponent<RacingUtilitySlow>();
    slow.type = type;
    Frames(1);
    return slow;
  }

  void SetCoinFactor(float factor) {
    // The fixture keeps its own shared pointer, so the progression lives as long as the test does.
    progression = CoinUpgradeBought(factor);
    state->userProgression = progression;
  }

  UserInterfaceController* ui = nullptr;
  std::shared_ptr<UserProgression> progression;
};

TEST_F(TrackObjectsTest, AnOpponentIsSlowedByAnObstacleAndLeavesItStanding) {
  Cart& opponent = Kart<OpponentCartController>({0, 5, 0});
  opponent.crateDestructionVFX = Effect(opponent.gameObject());
  RacingUtilitySlow& crate = Obstacle(RacingUtilitySlowType::Crate);
  // A Ref can still be tested after its object is destroyed, when the plain reference may no
  // longer be used.
  const rk::Ref<RacingUtilitySlow> ref(crate);
  crate.gameObject().GetComponent<BoostPad>()->Boost(Collider(opponent));
  // The pad's -0.5 arrives as -0.75 of the kart's own boostStrength, one and a half times the
  // pad's figure.
  EXPECT_FLOAT_EQ(opponent.accelerationAdditions, -0.75f * opponent.boostStrength);
  EXPECT_FALSE(opponent.crateDestructionVFX->isPlaying());
  Frames(2);
  EXPECT_TRUE(ref);  // still there for the player
}

TEST_F(TrackObjectsTest, FeverModeIgnoresTheSlowDownButStillBreaksTheObstacle) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  player.barrelDestructionVFX = Effect(player.gameObject());
  dynamic_cast<PlayerCartController*>(player.cartController())->feverModeActive = true;
  RacingUtilitySlow& barrel = Obstacle(RacingUtilitySlowType::Barrel);
  const rk::Ref<RacingUtilitySlow> ref(barrel);
  BoostPad& pad = *barrel.gameObject().GetComponent<BoostPad>();
  pad.Boost(Collider(player, 0));
  pad.Boost(Collider(player, 1));  // the kart's second collider in the same step
  // A slow-down would make this negative. Zero or more is accepted, so a boost from fever mode
  // itself would not fail the test.
  EXPECT_GE(player.accelerationAdditions, 0.0f);
  EXPECT_TRUE(player.barrelDestructionVFX->isPlaying());
  // The first hit removed the obstacle's listener, so the second collider sets off nothing,
  // although the object itself is destroyed only with the next frame.
  EXPECT_EQ(pad.OnTrigger.Count(), 0u);
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(TrackObjectsTest, AConeWithThreeInstancesBurstsThreeTimes) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  rk::ParticleSystem& cone = Effect(player.gameObject());
  player.coneDestructionVFX = cone;
  RacingUtilitySlow& slow = Obstacle(RacingUtilitySlowType::Cone);
  slow.utilityInstances = 3;
  slow.gameObject().GetComponent<BoostPad>()->Boost(Collider(player));
  // The obstacle's utilityInstances becomes the cycle count of the first burst, so 3 instances
  // repeat it three times.
  EXPECT_EQ(cone.bursts.front().cycles, 3);
  EXPECT_TRUE(cone.isPlaying());
}

TEST_F(TrackObjectsTest, ANonDestructibleObstacleSlowsAndSplashesEveryTime) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  player.waterSplashVFX.emplace_back(Effect(player.gameObject()));
  RacingUtilitySlow& puddle = Obstacle(RacingUtilitySlowType::Puddle);
  puddle.isDestructable = false;
  const rk::Ref<RacingUtilitySlow> ref(puddle);
  // Two rounds show that this obstacle keeps listening after a hit, unlike the destructible
  // barrel.
  for (int i = 0; i < 2; ++i) {
    puddle.gameObject().GetComponent<BoostPad>()->Boost(Collider(player));
    EXPECT_LT(player.accelerationAdditions, 0.0f);
    EXPECT_TRUE(player.waterSplashVFX[0]->isPlaying());
    // Stopped by hand so that the next round has to start the splash again to pass.
    player.waterSplashVFX[0]->Stop(true, true);
    Frames(1);
  }
  EXPECT_TRUE(ref);
}

TEST_F(TrackObjectsTest, ACollidersOwnObjectIsNotTheKart) {
  // Only the collider's parent and its ancestors are searched.
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  RacingUtilitySlow& crate = Obstacle(RacingUtilitySlowType::Crate);
  // This collider sits on the kart's root. The search begins at the parent, so it passes over the
  // Cart on that same object.
  crate.gameObject().GetComponent<BoostPad>()->Boost(*player.gameObject().GetComponent<rk::Collider>());
  EXPECT_EQ(player.accelerationAdditions, 0.0f);
}

TEST_F(TrackObjectsTest, ACoinAtUpgradeOnePointFiveIsWorthThreeAndPaysOnce) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  SetCoinFactor(1.5f);
  rk::GameObject& o = engine.CreateObject("Coin");
  Coin& coin = o.AddComponent<Coin>();
  rk::Collider& trigger = o.AddComponent<rk::SphereCollider>(0.8f, rk::Vec3(0.0f));
  trigger.SetTrigger(true);
  Frames(1);
  coin.OnTriggerEnter(Collider(player, 0));
  coin.OnTriggerEnter(Collider(player, 1));  // the kart's other collider, same step
  // A coin is worth 2 without upgrades, and 2 times 1.5 is 3. Paying for both colliders would give
  // 6.
  EXPECT_FLOAT_EQ(TheGame().coins, 3.0f);
  EXPECT_FLOAT_EQ(state->coinsCollectedThisRound, 3.0f);
  // The trigger is switched off at once, while the object goes only with the next frame.
  EXPECT_FALSE(trigger.enabled());
  EXPECT_EQ(ui->hud().coinCount[0]->text, "$3");  // the counter shows the balance before the coin lands
  const rk::Ref<rk::GameObject> ref(o);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(FlyingCoins(), 1u);
}

TEST_F(TrackObjectsTest, ACoinTouchedByAKartsSeveralCollidersInOneStepPaysOnce) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  rk::GameObject& o = engine.CreateObject("Coin");
  // Here the physics step reports the contacts instead of the test: the trigger's radius of 2
  // covers the kart's colliders from the start.
  o.transform().SetPosition(player.transform().position());
  o.AddComponent<Coin>();
  o.AddComponent<rk::SphereCollider>(2.0f, rk::Vec3(0.0f)).SetTrigger(true);
  Frames(3);  // both child colliders (and the body's own) overlap the trigger in the same step
  EXPECT_FLOAT_EQ(TheGame().coins, 2.0f);
  EXPECT_EQ(FlyingCoins(), 1u);
}

TEST_F(TrackObjectsTest, OpponentsCollectNoCoins) {
  Cart& opponent = Kart<OpponentCartController>({0, 5, 0});
  Coin& coin = engine.CreateObject("Coin").AddComponent<Coin>();
  coin.OnTriggerEnter(Collider(opponent));
  // The coin must stay uncollected so that the player can still take it.
  EXPECT_FALSE(coin.collected());
  EXPECT_EQ(TheGame().coins, 0.0f);
}

TEST_F(TrackObjectsTest, AFlyingCoinOfTenAtOnePointFiveAddsFifteenAndAPadOfThreeMakesFortyFive) {
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  SetCoinFactor(1.5f);
  rk::GameObject& o = engine.CreateObject("FlyingCoin");
  Collectible& coin = o.AddComponent<Collectible>();
  coin.coinAmount = 10;
  coin.idleVFX = Effect(o);
  coin.triggerVFX = Effect(o);
  // Started here so that finding it stopped below shows that the pickup stopped it.
  coin.idleVFX->Play();
  TriggerEvent& relay = o.AddComponent<TriggerEvent>();
  // The collectible gets its contacts through the relay's event, so without this binding the
  // raises below would reach nothing.
  relay.onTriggerEnter.Bind(coin, &Collectible::OnCollectibleTriggered);
  Frames(1);
  // Only a collider directly under the kart counts; both of the player's do.
  relay.onTriggerEnter.Raise(Collider(player, 0));
  relay.onTriggerEnter.Raise(Collider(player, 1));  // disabled now: ignored
  // 10 times 1.5 is 15; counting the second collider too would give 30. The amount waits in the
  // race state and is not yet in the balance.
  EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 15.0f);
  EXPECT_FALSE(coin.enabled());
  EXPECT_TRUE(coin.triggerVFX->isPlaying());
  EXPECT_FALSE(coin.idleVFX->isPlaying());
  ASSERT_FALSE(ui->hud().flyingCoins.empty());
  EXPECT_EQ(ui->hud().flyingCoins[0]->text, "+15") << "the flying-coin counter on the screen";
  // The multiplier has to come before ApplyFlyingCoins, which moves the amount into the balance:
  // 15 times 3 is 45.
  state->ApplyFlyingCoinsMultiplier(3.0f);
  state->ApplyFlyingCoins();
  EXPECT_FLOAT_EQ(TheGame().coins, 45.0f);
}

// Adds a straight track along +z, so a kart's z is also its distance along the track, and builds
// item boxes, racing karts and the standings that rockets read.
class ItemTest : public TrackObjectsTest {
 protected:
  void SetUp() override {
    TrackObjectsTest::SetUp();
    BuildTrack({rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 150}), rk::SplinePoint({0, 0, 300})});
  }
  /// A box handing out the given item template.
  ItemPickup& Box(rk::GameObject& item) {
    rk::GameObject& o = engine.CreateObject("ItemBox");
    ItemPickup& box = o.AddComponent<ItemPickup>();
    // The mesh gets a child of its own because an empty box hides both the renderer and the
    // objects below it.
    rk::GameObject& mesh = engine.CreateObject("Mesh", &o.transform());
    box.meshRenderer = mesh.AddComponent<rk::MeshRenderer>();
    engine.CreateObject("Visual", &mesh.transform());
    // A single entry makes the choice of item certain. It has no icon.
    box.items.push_back({item, nullptr});
    Frames(1);
    return box;
  }
  rk::GameObject& SpeedItem() {
    rk::GameObject& t = engine.CreateTemplate("Speed");
    ItemSpeed& s = t.AddComponent<ItemSpeed>();
    s.speedBoostStrength = 2.0f;
    s.speedBoostDuration = 1.0f;
    return t;
  }
  Cart& Racer(bool player, float z) {
    Cart& cart = player ? Kart<PlayerCartController>({0, 1, z}) : Kart<OpponentCartController>({0, 1, z});
    cart.cartController()->SetTrackSpline(track_.Get());
    // Boxes give nothing to a kart whose controller is not active.
    cart.cartController()->isActive = true;  // racing
    return cart;
  }
  /// The standings, leader first, and the opponents in spawn order.
  void Standings(std::vector<Cart*> order, std::vector<Cart*> opponents) {
    roster->activeCarts.clear();
    for (Cart* c : order) roster->activeCarts.emplace_back(c);
    roster->opponentCarts.clear();
    // The cast gives null for a player's kart, so opponents may hold opponent karts only.
    for (Cart* c : opponents) roster->opponentCarts.emplace_back(dynamic_cast<OpponentCartController*>(c->cartController()));
  }
};

TEST_F(ItemTest, AnEmptyBoxGivesNothingForTwoSecondsThenComesBack) {
  Cart& first = Racer(false, 10);
  Cart& second = Racer(false, 20);
  ItemPickup& box = Box(SpeedItem());
  box.OnTriggerEnter(Collider(first));
  Frames(1);
  EXPECT_GT(first.accelerationAdditions, 0.0f);
  EXPECT_TRUE(box.empty());
  EXPECT_FALSE(box.meshRenderer->enabled());
  EXPECT_FALSE(box.meshRenderer->transform().GetChild(0).gameObject().activeSelf());
  Frames(100);  // 1.7 s
  box.OnTriggerEnter(Collider(second));
  Frames(1);
  EXPECT_EQ(second.accelerationAdditions, 0.0f);
  // This brings the count to 127 frames since the pickup, about 2.1 seconds at 60 a second, just
  // past the two seconds. The refused try above came after 101 frames, about 1.7 seconds.
  Frames(25);
  EXPECT_FALSE(box.empty());
  EXPECT_TRUE(box.meshRenderer->enabled());
  box.OnTriggerEnter(Collider(second));
  Frames(1);
  EXPECT_GT(second.accelerationAdditions, 0.0f);
  EXPECT_EQ(ui->hud().powerupPickups(), 0);  // opponents' pickups show nothing
  EXPECT_FALSE(ui->hud().powerup->gameObject().activeSelf());
}

TEST_F(ItemTest, AKnockedOutKartTakesNothingAndLeavesTheBoxArmed) {
  for (const bool player : {false, true}) {
    Cart& out = Racer(player, 10);
    out.cartController()->SetControllerActive(false);  // what a knock-out or a death does
    Cart& racing = Racer(false, 20);
    ItemPickup& box = Box(SpeedItem());
    box.OnTriggerEnter(Collider(out));
    Frames(1);
    EXPECT_EQ(out.accelerationAdditions, 0.0f) << player;
    EXPECT_FALSE(box.empty()) << player;
    EXPECT_TRUE(box.meshRenderer->enabled()) << player;
    EXPECT_EQ(ui->hud().powerupPickups(), 0) << player;
    // The same box now serves a racing kart, which shows that the refusal used nothing up. This
    // kart is an opponent in both rounds, so the interface's pickup count is still 0 when the
    // second round checks it.
    box.OnTriggerEnter(Collider(racing));
    Frames(1);
    EXPECT_GT(racing.accelerationAdditions, 0.0f) << player;
    EXPECT_TRUE(box.empty()) << player;
  }
}

TEST_F(ItemTest, TheRocketChasesTheKartAheadOrTheFirstOtherOpponentWhenItsLauncherLeads) {
  Cart& leader = Racer(false, 30);
  Cart& player = Racer(true, 20);
  Cart& third = Racer(false, 10);
  Standings({&leader, &player, &third}, {&leader, &third});
  // A launcher with someone in front takes the kart one place ahead, whether that is an opponent
  // or the player.
  EXPECT_EQ(ItemRocket::ChooseTarget(*player.cartController()), &leader);
  EXPECT_EQ(ItemRocket::ChooseTarget(*third.cartController()), &player);
  // The leader is the first opponent of the list: its rocket takes the next one, not itself.
  EXPECT_EQ(ItemRocket::ChooseTarget(*leader.cartController()), &third);
  // With the player in front nobody is ahead, so the choice falls to the first entry of the
  // opponent list.
  Standings({&player, &leader, &third}, {&leader, &third});
  EXPECT_EQ(ItemRocket::ChooseTarget(*player.cartController()), &leader);
  // The only opponent is the launcher itself, which is skipped, so no target is left.
  Standings({&leader}, {&leader});
  EXPECT_EQ(ItemRocket::ChooseTarget(*leader.cartController()), nullptr);
}

// The values suit the two flight tests: 40 units a second covers the gap to the target quickly,
// and the 2 second lifetime ends a flight without a target soon enough to observe.
rk::GameObject& RocketTemplate(rk::Engine& engine) {
  rk::GameObject& t = engine.CreateTemplate("Rocket");
  ItemRocket& r = t.AddComponent<ItemRocket>();
  r.travelSpeed = 40.0f;
  r.pathOffset = {0.0f, 1.0f, 0.0f};
  r.targetLockOnDistance = 8.0f;
  r.lifetimeWithoutTarget = 2.0f;
  return t;
}

TEST_F(ItemTest, ARocketFollowsTheTrackLocksOnAndFlipsItsTarget) {
  Cart& ahead = Racer(false, 60);
  Cart& player = Racer(true, 10);
  ahead.SetActive(false, true, true);  // holds still
  Standings({&ahead, &player}, {&ahead});
  Frames(1);
  ItemPickup& box = Box(RocketTemplate(engine));
  box.OnTriggerEnter(Collider(player));
  // Counted because the player took the item; an opponent's pickup leaves this at 0.
  EXPECT_EQ(ui->hud().powerupPickups(), 1);
  EXPECT_TRUE(ui->hud().powerup->gameObject().activeSelf());
  Frames(1);
  std::vector<ItemRocket*> rockets = engine.FindObjectsOfType<ItemRocket>();
  ASSERT_EQ(rockets.size(), 1u);
  const rk::Ref<ItemRocket> rocket(rockets.front());
  EXPECT_EQ(rocket->target(), &ahead);
  // The target is 50 units ahead, roughly 75 frames at 40 units a second. The limit of 180 frames
  // ends the loop if the rocket never hits.
  for (int i = 0; i < 180 && !rocket->hasHit(); ++i) Frames(1);
  ASSERT_TRUE(rocket);
  EXPECT_TRUE(rocket->hasHit());
  // The stun is checked one frame after the hit is reported.
  Frames(1);
  EXPECT_TRUE(ahead.isStunnedNow());
  EXPECT_FALSE(player.isStunnedNow());
}

TEST_F(ItemTest, ARocketWithNobodyToChaseFliesOnAndExpiresWithoutHittingAnyone) {
  Cart& alone = Racer(false, 10);
  Standings({&alone}, {&alone});
  Frames(1);
  ItemPickup& box = Box(RocketTemplate(engine));
  box.OnTriggerEnter(Collider(alone));
  Frames(1);
  std::vector<ItemRocket*> rockets = engine.FindObjectsOfType<ItemRocket>();
  ASSERT_EQ(rockets.size(), 1u);
  const rk::Ref<ItemRocket> rocket(rockets.front());
  EXPECT_EQ(rocket->target(), nullptr);
  const float z0 = rocket->transform().position().z;
  Frames(60);
  ASSERT_TRUE(rocket);
  // One second at 40 units a second is about 40 units, so 20 leaves a wide margin.
  EXPECT_GT(rocket->transform().position().z, z0 + 20.0f);  // along the track
  // 131 frames have now passed since the launch, about 2.2 seconds, which is beyond the lifetime
  // of 2.
  Frames(70);
  EXPECT_FALSE(rocket);
  EXPECT_FALSE(alone.isStunnedNow());
}

TEST_F(TrackObjectsTest, TheKillTutorialSlowsTimeOnceAndClosingRestoresIt) {
  // The kill tutorial takes its time scale from this field.
  ui->popups().tutorialGlidingTimeScale = 0.2f;
  ui->CheckKillTutorial();
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.2f);
  // The fixed step shrinks with the time scale, so physics still runs 60 steps per real second
  // while time is slowed.
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.2f / 60.0f);
  ui->popups().ToggleKillTutorial(false);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
  // Closing stores -1 under this key, and the later check then neither opens the tutorial nor
  // slows time.
  EXPECT_EQ(engine.prefs().GetInt("tutorialKill"), -1);
  ui->CheckKillTutorial();  // done: stays closed
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
  EXPECT_FALSE(ui->popups().tutorialKillVisible);
}

TEST_F(TrackObjectsTest, AKnockOutPopupStaysATenthOfTheScreenInFromItsEdges) {
  engine.screen() = {720, 1280};
  TheGame().coins = 12.0f;
  ui->OnOpponentKill({-50.0f, 5000.0f, 3.0f}, 12.0f);
  const std::vector<UIPopup*> popups = engine.FindObjectsOfType<UIPopup>();
  ASSERT_EQ(popups.size(), 1u);
  // The kill lies off the screen on both axes. A tenth of 720 is 72, so x rises from -50 to 72; y
  // drops from 5000 to 1280 less 128, which is 1152.
  EXPECT_FLOAT_EQ(popups[0]->screenPosition.x, 72.0f);
  EXPECT_FLOAT_EQ(popups[0]->screenPosition.y, 1152.0f);
  EXPECT_EQ(popups[0]->gameObject().GetComponentInChildren<rk::Text>()->text, "+12");
  // The counter shows the balance set above; the reward of 12 is not added to the figure a second
  // time.
  EXPECT_EQ(ui->hud().coinCount[0]->text, "$12");
  Frames(20);  // five coins, one every coinPickupRate seconds
  EXPECT_EQ(FlyingCoins(), 5u);
}

TEST_F(TrackObjectsTest, TheGamesTemplatesActOnTheKartsThatEnterThem) {
  // Loads the assets only if nothing before this test has done so.
  if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
  const TrackObjectCatalogue& catalogue = GameAssets::Get().trackObjects;
  (void)BuildTrackObjectTemplates(engine, catalogue);
  // Builds a new set of templates on each call and clones one of them. An unknown name throws from
  // at.
  auto clone = [&](const std::string& name) -> rk::GameObject& {
    const TrackObjectSet set = BuildTrackObjectTemplates(engine, catalogue);
    return engine.Instantiate(*set.byName.at(name));
  };
  Cart& player = Kart<PlayerCartController>({0, 5, 0});
  player.crateDestructionVFX = Effect(player.gameObject());

  rk::GameObject& crate = clone("Crate");
  const rk::Ref<rk::GameObject> crateRef(crate);
  Frames(1);
  crate.GetComponent<BoostPad>()->Boost(Collider(player));
  EXPECT_LT(player.accelerationAdditions, 0.0f);
  EXPECT_TRUE(player.crateDestructionVFX->isPlaying());
  Frames(1);
  EXPECT_FALSE(crateRef);

  rk::GameObject& fan = clone("JumpPad");
  Frames(1);
  Fan& f = *fan.GetComponent<Fan>();
  ASSERT_TRUE(f.spinTarget);
  // If cloning kept the template's reference, the fan would turn blades that are not its own.
  EXPECT_EQ(&f.spinTarget->transform().parent()->gameObject(), &fan);  // the clone's own blades
  const rk::Quat before = f.spinTarget->transform().localRotation();
  Frames(2);
  EXPECT_NE(f.spinTarget->transform().localRotation().y, before.y);

  rk::GameObject& box = clone("ItemBox");
  Frames(1);
  ItemPickup& pickup = *box.GetComponent<ItemPickup>();
  ASSERT_TRUE(pickup.meshRenderer);
  EXPECT_EQ(pickup.items.size(), 2u);
  player.cartController()->isActive = true;  // racing: boxes give only to karts in the race
  pickup.OnTriggerEnter(Collider(player));
  EXPECT_TRUE(pickup.empty());
  EXPECT_FALSE(pickup.meshRenderer->enabled());
  EXPECT_EQ(ui->hud().powerupPickups(), 1);
  ASSERT_TRUE(ui->hud().powerupIcon->sprite);  // the icon of the item it gave
  // The box may hand out either of its two items, so either icon passes.
  EXPECT_TRUE(ui->hud().powerupIcon->sprite == pickup.items[0].icon || ui->hud().powerupIcon->sprite == pickup.items[1].icon);

  rk::GameObject& coin = clone("FlyingCoin");
  Frames(1);
  // Raising the relay's event shows that the built template connects it to the collectible, which
  // the earlier test did by hand.
  coin.GetComponent<TriggerEvent>()->onTriggerEnter.Raise(Collider(player));
  EXPECT_FALSE(coin.GetComponent<Collectible>()->enabled());
  EXPECT_GT(state->flyingCoinsCollected, 0.0f);
}

}  // namespace
}  // namespace game::test
