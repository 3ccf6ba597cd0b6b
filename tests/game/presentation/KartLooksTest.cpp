/*
 * Checks how a kart's look follows its upgrade stage and how its driver reacts to steering. The
 * first two tests build a KartUpgradeController by hand, so stage numbers and expected results can
 * be written out as plain values. The fixture tests put the looks on a kart template with
 * AddKartLooks and then instantiate it, in that order, to see that a clone works on its own parts,
 * material and controller. Their expected colours, positions and stage count come from the loaded
 * GameAssets tuning, not from literals.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/presentation/KartLooks.h"
#include "game/presentation/ActorAnimationController.h"
#include "game/presentation/ActorController.h"
#include "game/presentation/KartUpgradeController.h"
#include "tests/game/KartFixture.h"

namespace game::test {
namespace {

// The texture index is clamped to 0..2, while parts and events compare each stage with the index
// as given. Index 9 therefore shows texture 2 with all three stages on, and -5 shows texture 0
// with no stage reached and all three parts off.
TEST(KartUpgradeController, TheStageIndexIsClampedForTheTextureButNotForThePartsAndEvents) {
  rk::Engine engine;
  rk::GameObject& kart = engine.CreateObject("Kart");
  rk::GameObject& bodyObject = engine.CreateObject("Body", &kart.transform());
  rk::MeshRenderer& body = bodyObject.AddComponent<rk::MeshRenderer>();
  KartUpgradeController& upgrades = kart.AddComponent<KartUpgradeController>();
  upgrades.cartMeshRenderer = body;
  rk::GameObject& stock = engine.CreateObject("Stock", &kart.transform());
  std::array<rk::GameObject*, 3> parts{};
  std::array<rk::TexturePtr, 3> textures{};
  std::array<int, 3> events{};
  for (int k = 0; k < 3; ++k) {
    parts[k] = &engine.CreateObject("Part" + std::to_string(k), &kart.transform());
    textures[k] = rk::Texture::FromPixels(1, 1, {255, 255, 255, 255});
    // cartUpgrades is keyed by stage number, and indexing a missing key creates that stage.
    KartUpgrade& stage = upgrades.cartUpgrades[k];
    stage.upgradesActive.push_back(*parts[k]);
    stage.cartTexture = textures[k];
    // k is captured by value because the loop variable is gone when the event runs; events is
    // captured by reference so the checks below read the same counters.
    stage.customUpgradeEvent.Add([&events, k] { ++events[k]; });
  }
  // Stock is hidden once stage 1 is reached, and must come back when the index drops from 9 to -5.
  upgrades.cartUpgrades[1].upgradesInactive.push_back(stock);

  struct Case {
    int index;
    int texture;
    std::array<bool, 3> shown;
    bool stockShown;
    std::array<int, 3> events;  ///< runs of each stage's event in this call
  };
  // The rows share one controller and run in order, so each starts from the state the row before
  // left. The last one needs this: it shows that going down switches parts off again.
  const Case cases[] = {
      {-1, 0, {false, false, false}, true, {0, 0, 0}},
      {0, 0, {true, false, false}, true, {1, 0, 0}},
      {1, 1, {true, true, false}, false, {1, 1, 0}},
      {2, 2, {true, true, true}, false, {1, 1, 1}},
      {9, 2, {true, true, true}, false, {1, 1, 1}},
      {9, 2, {true, true, true}, false, {1, 1, 1}},  // again: every reached stage runs again
      {-5, 0, {false, false, false}, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Reset before each call, so the repeated 9 must count 1 for each stage again, not 2.
    events = {};
    upgrades.SetUpgradeStage(c.index);
    EXPECT_EQ(body.material().texture, textures[c.texture]) << c.index;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(parts[k]->activeSelf(), c.shown[k]) << c.index << " part " << k;
      EXPECT_EQ(events[k], c.events[k]) << c.index << " event " << k;
    }
    EXPECT_EQ(stock.activeSelf(), c.stockShown) << c.index;
  }
}

TEST(KartUpgradeController, AKartWithoutStagesKeepsItsLook) {
  rk::Engine engine;
  rk::GameObject& kart = engine.CreateObject("Kart");
  KartUpgradeController& upgrades = kart.AddComponent<KartUpgradeController>();
  upgrades.SetUpgradeStage(3);  // nothing to pick from: no texture, no crash
  // Looking up stage 3 must not add it as a side effect, which plain indexing of the map would do.
  EXPECT_TRUE(upgrades.cartUpgrades.empty());
}

class KartLooksTest : public KartFixture {};

TEST_F(KartLooksTest, EachClonedKartShowsItsOwnStageWithItsOwnParts) {
  rk::GameObject& prototype = KartTemplate<OpponentCartController>();
  // Done before either Instantiate, so both clones carry the looks. The player's test passes true
  // instead and gets the driver's lean, which is absent here.
  AddKartLooks(prototype, false);
  const KartLooksTuning& looks = GameAssets::Get().kartLooks;
  rk::GameObject& a = engine.Instantiate(prototype, {0.0f, 0.5f, 0.0f}, rk::kIdentity);
  rk::GameObject& b = engine.Instantiate(prototype, {3.0f, 0.5f, 0.0f}, rk::kIdentity);
  KartUpgradeController& upA = *a.GetComponent<KartUpgradeController>();
  KartUpgradeController& upB = *b.GetComponent<KartUpgradeController>();
  ASSERT_EQ(upA.cartUpgrades.size(), looks.stages.size());

  const int last = static_cast<int>(looks.stages.size()) - 1;
  // Past the end on purpose: with N stages the index is N + 2, so every stage's parts show while
  // the texture is that of stage N - 1.
  upA.SetUpgradeStage(last + 3);
  for (const auto& [stage, upgrade] : upA.cartUpgrades)
    for (const auto& part : upgrade.upgradesActive) {
      ASSERT_TRUE(part);
      EXPECT_TRUE(part->transform().IsChildOf(a.transform())) << part->name;  // not the template's
      EXPECT_TRUE(part->activeSelf()) << part->name;
    }
  // The test sets no stage on b, so it must show stage 0 alone, whatever was done to a.
  for (const auto& [stage, upgrade] : upB.cartUpgrades)
    for (const auto& part : upgrade.upgradesActive) EXPECT_EQ(part->activeSelf(), stage == 0) << part->name;
  // The big-pipes stage moved only this kart's pipes.
  ASSERT_EQ(upA.tailpipes.size(), 2u);
  EXPECT_EQ(upA.tailpipes[0]->transform().localPosition(), looks.tailpipePositionBig[0]);
  EXPECT_EQ(upB.tailpipes[0]->transform().localPosition(), looks.tailpipePositionSmall[0]);
  // Textures: each kart's own material instance.
  const Cart& cartA = *a.GetComponent<Cart>();
  const Cart& cartB = *b.GetComponent<Cart>();
  EXPECT_EQ(cartA.cartMeshRenderer->sharedMaterial->texture, upA.cartUpgrades.at(last).cartTexture);
  EXPECT_EQ(cartB.cartMeshRenderer->sharedMaterial->texture, upB.cartUpgrades.at(0).cartTexture);
  // Opponents have no lean; their body colour and driver skin come from the palettes.
  EXPECT_EQ(a.GetComponentInChildren<ActorAnimationController>(true), nullptr);
  // Opponents stay hidden on the grid; the driver takes its skin when the kart is first shown,
  // at the race start.
  Frames(1);
  state->StartGame();
  Frames(1);
  ASSERT_TRUE(a.GetComponentInChildren<ActorController>(true)->isActiveAndEnabled());
  const rk::Color tint = cartA.cartMeshRenderer->tint;
  // Which colour a kart gets is left open; it only has to be one from the palette.
  EXPECT_NE(std::find(looks.opponentColors.begin(), looks.opponentColors.end(), tint), looks.opponentColors.end());
  const ActorController& driver = *a.GetComponentInChildren<ActorController>(true);
  ASSERT_GE(driver.actorMeshRenderers.size(), 2u);
  // The first renderer's material is the reference for the others. The size check above makes sure
  // there is at least one other to compare.
  const rk::MaterialPtr skin = driver.actorMeshRenderers[0]->sharedMaterial;
  for (const auto& r : driver.actorMeshRenderers) EXPECT_EQ(r->sharedMaterial, skin);
  EXPECT_NE(std::find(driver.actorSkins.begin(), driver.actorSkins.end(), skin->texture), driver.actorSkins.end());
}

TEST_F(KartLooksTest, ThePlayersDriverLeansIntoTheSteeringAndAgainstTheGlidersRoll) {
  rk::GameObject& prototype = KartTemplate<PlayerCartController>();
  AddKartLooks(prototype, true);
  rk::GameObject& kart = engine.Instantiate(prototype, {0.0f, 0.5f, 0.0f}, rk::kIdentity);
  PlayerCartController& player = *kart.GetComponent<PlayerCartController>();
  ActorAnimationController& lean = *kart.GetComponent<ActorAnimationController>();
  // The clone's lean must refer to the clone's own controller, or the steering written below would
  // not reach it.
  ASSERT_EQ(lean.playerCartController.Get(), &player);
  ASSERT_TRUE(lean.animator);
  ASSERT_TRUE(lean.animator->gameObject().transform().IsChildOf(kart.transform()));

  player.currentSteeringVelocity = 2.0f;
  // The tilt is compared only after 240 frames, when it must be within 0.001 of its target, the
  // steering divided by tiltStrength.
  Frames(240);
  EXPECT_EQ(kart.GetComponent<Cart>()->cartMeshRenderer->tint, GameAssets::Get().kartLooks.playerColor);
  EXPECT_NEAR(lean.actorTilt(), 2.0f / lean.tiltStrength, 1e-3f);
  EXPECT_NEAR(lean.animator->GetFloat("steering"), lean.actorTilt(), 1e-6f);

  player.isGliding = true;
  // currentSteeringVelocity is still 2, but gliding must ignore it: 10 * -0.2 = -2, the exact
  // opposite of the tilt before. Adding both inputs would give 0.
  player.currentGlidingSteering = 10.0f;  // rolling right: the driver leans left
  Frames(240);
  EXPECT_NEAR(lean.actorTilt(), 10.0f * -0.2f / lean.tiltStrength, 1e-3f);
}

}  // namespace
}  // namespace game::test
