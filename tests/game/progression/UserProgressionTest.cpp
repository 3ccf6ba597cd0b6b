/*
 * Checks upgrade values, costs, purchases and data errors against small JSON documents built in
 * memory. The value and cost tests read a bare progression object and need no game. The purchase
 * tests start a race first, then put their own progression into its game state, so that payment,
 * saved stages and signals run through the live game. That order matters because the installation
 * dereferences the running game's state.
 */
#include <gtest/gtest.h>

#include "../GameFixture.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/AudioManager.h"
#include "game/progression/UserProgression.h"
#include "../TheGame.h"

namespace game::test {
namespace {

// Both upgrades share the same range, stage count and cost and differ only in what they display.
// `valueRange` and `cost` are pasted in as raw JSON, so `cost` can be a plain number or a curve
// object.
std::shared_ptr<UserProgression> Make(int stages, const char* valueRange, const char* cost) {
  const std::string text = std::string(R"({"upgrades": {"keys": ["Speed", "Coins"], "values": [)") +
                           R"({"valueRange": )" + valueRange + R"(, "displayRange": [100, 200], "stages": )" +
                           std::to_string(stages) + R"(, "cost": )" + cost + "}," +
                           R"({"valueRange": )" + valueRange + R"(, "displayRange": [1, 2], "stages": )" +
                           std::to_string(stages) + R"(, "cost": )" + cost + "}]}}";
  return UserProgression::FromData(rk::DataFile::Parse(text, "upgrades-test.json").root());
}

/// Five stages at 100 coins each, made the running race's progression and paid from its game's
/// balance.
std::shared_ptr<UserProgression> InstallInRace() {
  auto p = Make(5, "[1, 2]", "100");
  p->game = &TheGame();
  TheGame().gameState.Get()->userProgression = p;
  return p;
}

TEST(UserProgression, ValuesAcrossStagesClampAtTheTop) {
  auto p = Make(5, "[1, 2]", "100");
  // Five stages divide the range 1 to 2 into steps of 0.2: stage 2 gives 1.4, and asking for the
  // next one gives 1.6. At stage 5 there is no further step, so both questions answer 2.0.
  const struct {
    int stage;
    bool next;
    float value;
  } rows[] = {{0, false, 1.0f}, {2, false, 1.4f}, {5, false, 2.0f}, {5, true, 2.0f}, {2, true, 1.6f}};
  for (const auto& r : rows) {
    p->userUpgrades[UpgradeType::Speed] = r.stage;
    EXPECT_NEAR(p->GetUpgradeValue(UpgradeType::Speed, r.next), r.value, 1e-5f) << "stage " << r.stage;
  }
}

TEST(UserProgression, CostIsTheCurveAtStageOverStagesTruncated) {
  auto p = Make(5, "[1, 2]", R"({"keys": [[0, 100, 500, 500], [1, 600, 500, 500]]})");
  p->userUpgrades[UpgradeType::Coins] = 2;
  EXPECT_EQ(p->GetUpgradeCost(UpgradeType::Coins), 300);  // 100 + 500 * 0.4
}

TEST(UserProgression, PurchasesPayFromTheBalanceAndSaveTheStage) {
  GameFixture f;
  f.StartRace();
  auto p = InstallInRace();
  int speedSignals = 0;
  TheGame().gameState.Get()->OnCartUpgradePurchased.Add([&] { ++speedSignals; });

  TheGame().coins = 99.5f;  // does not cover 100
  // A false answer means a further stage exists but the balance is short; at the top stage the
  // optional is empty instead.
  EXPECT_EQ(p->CanPurchaseUpgrade(UpgradeType::Speed), std::optional<bool>(false));
  p->BuyUpgrade(UpgradeType::Speed, true);
  EXPECT_EQ(p->GetUpgradeStage(UpgradeType::Speed), 0);

  p->BuyUpgrade(UpgradeType::Speed, false);  // free, whatever the balance
  EXPECT_EQ(p->GetUpgradeStage(UpgradeType::Speed), 1);
  EXPECT_FLOAT_EQ(TheGame().coins, 99.5f);
  EXPECT_EQ(f.prefs().GetInt("Upgrade_Speed"), 1);
  // Reading the stage back is not enough: the purchase must also leave no unsaved preference
  // behind.
  EXPECT_FALSE(f.prefs().dirty());
  EXPECT_EQ(speedSignals, 1);

  TheGame().coins = 250.0f;
  p->BuyUpgrade(UpgradeType::Coins, true);
  EXPECT_FLOAT_EQ(TheGame().coins, 150.0f);
  EXPECT_EQ(speedSignals, 1);  // Coins does not announce a kart upgrade

  // Setting the stage directly reaches the top without paying, so the balance must still read 150
  // after the refused purchase.
  p->userUpgrades[UpgradeType::Coins] = 5;
  EXPECT_FALSE(p->CanPurchaseUpgrade(UpgradeType::Coins).has_value());
  p->BuyUpgrade(UpgradeType::Coins, true);
  EXPECT_EQ(p->GetUpgradeStage(UpgradeType::Coins), 5);
  EXPECT_FLOAT_EQ(TheGame().coins, 150.0f);
}

TEST(UserProgression, ASpeedPurchaseRefreshesTheShopBeforeTheKartCelebratesIt) {
  GameFixture f;
  f.StartRace();
  auto p = InstallInRace();
  const Sound* wrench = nullptr;
  for (const Sound& s : TheGame().audioManager.Get()->sounds)
    if (s.name == "Wrench") wrench = &s;
  ASSERT_TRUE(wrench && wrench->source);
  auto wrenchPlaying = [&] { return wrench->source->isPlaying(); };
  // The shop and kart listeners also record whether the wrench is already sounding, so one
  // comparison proves both the order of the signals and that the sound starts after them.
  std::vector<std::string> order;
  p->onPurchased.Add([&](UpgradeType) { order.push_back(wrenchPlaying() ? "shop after wrench" : "shop"); });
  TheGame().gameState.Get()->OnCartUpgradePurchased.Add([&] { order.push_back(wrenchPlaying() ? "kart after wrench" : "kart"); });
  p->onLookRefresh.Add([&](int stage) { order.push_back("look " + std::to_string(stage)); });
  TheGame().coins = 500.0f;
  p->BuyUpgrade(UpgradeType::Speed, true);
  EXPECT_EQ(order, (std::vector<std::string>{"shop", "kart", "look 1"}));
  EXPECT_TRUE(wrenchPlaying());
}

TEST(UserProgression, BadDataNamesTheFileAndField) {
  try {
    (void)UserProgression::FromData(
        rk::DataFile::Parse(R"({"upgrades": {"keys": ["Speed"], "values": [{"valueRange": [1]}]}})", "u.json").root());
    FAIL();
  } catch (const rk::DataError& e) {
    // The range holds one number instead of two, and the message must lead to that entry by its
    // index.
    EXPECT_NE(std::string(e.what()).find("u.json: upgrades.values[0].valueRange"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace game::test
