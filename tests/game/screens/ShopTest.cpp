// The upgrade shop on the real pre-race screen: what it shows per stage, its rounding, "MAX"
// after the last stage, purchases through its buy button and the tabs' colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "tests/game/TheGame.h"
#include "game/progression/UserProgression.h"
#include "game/screens/UserInterfaceController.h"
#include "../GameFixture.h"

namespace game::test {
namespace {

// Drives the shop as a player would: taps go in as pointer events, and the tests then read the
// labels, colours, coins and stages. The progression held here is the game state's own object, so
// a purchase made through the screen shows in it directly.
class ShopTest : public ::testing::Test, public GameFixture {
 protected:
  void SetUp() override {
    // Tap pushes raw pointer events, and this system turns them into button presses.
    engine.AddSystem<rk::EventSystem>();
    StartRace();
    ui = TheGame().userInterfaceController.Get();
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use both
    // pointers without checking them.
    ASSERT_NE(ui, nullptr);
    progression = TheGame().gameState.Get()->userProgression;
    ASSERT_TRUE(progression);
  }

  /// A tap through the input path (down this frame, up the next) at an element's centre.
  void Tap(std::string_view name) {
    // Brings the layout up to date first, so that the corners read next are where the element
    // really is.
    rk::Canvas::ForceUpdateCanvases(engine);
    const auto corners = ui->preGameScreen().Rect(name).worldCorners();
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre: (100, 200) and (300,
    // 260) give (200, 230).
    const rk::Vec2 at((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    engine.input().Push({rk::InputEvent::Kind::PointerDown, at});
    Frames(1);
    engine.input().Push({rk::InputEvent::Kind::PointerUp, at});
    Frames(1);
  }
  rk::Color FaceOf(std::string_view tab) const { return ui->preGameScreen().Get<rk::UiImage>(tab).color; }
  // Takes a std::string, unlike FaceOf, because the name is joined with "Back".
  rk::Color BackOf(const std::string& tab) const { return ui->preGameScreen().Get<rk::UiImage>(tab + "Back").color; }
  void ShowSpeed() { Tap("tabSpeed"); }
  // Reports nothing about success; callers compare the stage or the coins afterwards.
  void Buy() { Tap("upgradeButtonBack"); }

  UserInterfaceController* ui = nullptr;
  std::shared_ptr<UserProgression> progression;
};

TEST_F(ShopTest, TheLastTabIsShownAtTheStartAndEachTabColoursTheBuyButton) {
  // No tab has been tapped yet, so this is the selection made by the start of the race.
  EXPECT_EQ(ui->preRace().selectedUpgrade, UpgradeType::Coins);
  EXPECT_EQ(ui->preRace().upgradeInfo->text, progression->Definition(UpgradeType::Coins).info + " (Level 1)");
  ShowSpeed();
  EXPECT_EQ(ui->preRace().selectedUpgrade, UpgradeType::Speed);
  // Only the selected tab stands out; the other is shaded.
  EXPECT_FALSE(ui->preGameScreen().Rect("tabSpeedDim").gameObject().activeSelf());
  EXPECT_TRUE(ui->preGameScreen().Rect("tabCoinsDim").gameObject().activeSelf());
  Tap("tabCoins");
  EXPECT_TRUE(ui->preGameScreen().Rect("tabSpeedDim").gameObject().activeSelf());
  EXPECT_FALSE(ui->preGameScreen().Rect("tabCoinsDim").gameObject().activeSelf());
  // Entry 0 of the button's images takes the tab's face colour and entry 1 its back colour.
  EXPECT_EQ(ui->preRace().upgradeButton[0]->color, FaceOf("tabCoins"));
  EXPECT_EQ(ui->preRace().upgradeButton[1]->color, BackOf("tabCoins"));
  EXPECT_EQ(ui->preRace().nextUpgradeBackground->color, FaceOf("tabCoins"));
  // Without this difference the colour checks above would also pass if switching tabs never
  // recoloured anything.
  EXPECT_NE(FaceOf("tabCoins"), FaceOf("tabSpeed"));
  TheGame().coins = 1.0e6f;
  Buy();
  EXPECT_EQ(progression->GetUpgradeStage(UpgradeType::Coins), 1);
  EXPECT_EQ(ui->preRace().upgradeButton[0]->color, FaceOf("tabCoins")) << "a purchase keeps the tab's colours";
  EXPECT_EQ(ui->preRace().upgradeButton[1]->color, BackOf("tabCoins"));
}

TEST_F(ShopTest, EachStageShowsItsLevelValuesAndPriceThenMaxAfterTheLast) {
  ShowSpeed();
  const UpgradeProcedural& d = progression->Definition(UpgradeType::Speed);
  // Reads the stage at the moment of the call, so the same lambda gives the right text before each
  // purchase and after the last.
  const auto shown = [&](bool next) {
    return rk::FormatOneDecimal(progression->GetUpgradeDisplay(UpgradeType::Speed, next)) + d.displaySuffix;
  };
  // A float holds every whole number up to 16,777,216 exactly, so taking whole prices off this
  // balance loses nothing.
  TheGame().coins = 1.0e7f;
  for (int stage = 0; stage < d.stages; ++stage) {
    // Fatal, because one failed purchase would make every later stage fail as well.
    ASSERT_EQ(progression->GetUpgradeStage(UpgradeType::Speed), stage);
    // Stages count from 0 and levels from 1, so stage 0 reads "Level 1".
    EXPECT_EQ(ui->preRace().upgradeInfo->text, d.info + " (Level " + std::to_string(stage + 1) + ")");
    EXPECT_EQ(ui->preRace().upgradeCurrent->text, shown(false));
    EXPECT_EQ(ui->preRace().upgradeNext->text, shown(true));
    // Read before buying, since the purchase moves the stage on and with it the price.
    const int price = progression->GetUpgradeCost(UpgradeType::Speed);
    EXPECT_EQ(ui->preRace().upgradeCost->text, std::to_string(price));
    const float before = TheGame().coins;
    Buy();
    EXPECT_FLOAT_EQ(TheGame().coins, before - static_cast<float>(price));
  }
  EXPECT_EQ(ui->preRace().upgradeInfo->text, d.info + " (Level " + std::to_string(d.stages + 1) + ")");
  EXPECT_EQ(ui->preRace().upgradeCurrent->text, shown(false));
  EXPECT_EQ(ui->preRace().upgradeNext->text, "MAX");
  EXPECT_EQ(ui->preRace().upgradeCost->text, "MAX");
  EXPECT_TRUE(ui->preRace().upgradeWithCurrency->gameObject().activeSelf());
  EXPECT_FALSE(ui->preRace().upgradeWithRewardedVideo->gameObject().activeSelf());
  // One more press at the last stage must neither take coins nor push the stage past d.stages.
  const float balance = TheGame().coins;
  Buy();
  EXPECT_FLOAT_EQ(TheGame().coins, balance);
  EXPECT_EQ(progression->GetUpgradeStage(UpgradeType::Speed), d.stages);
}

TEST_F(ShopTest, AnUnaffordablePressChangesNothing) {
  ShowSpeed();
  // Half a coin short: at a price of 50 the balance is 49.5, one more coin makes 50.5, and taking
  // it back gives 49.5 again.
  TheGame().coins = static_cast<float>(progression->GetUpgradeCost(UpgradeType::Speed)) - 0.5f;
  const std::string cost = ui->preRace().upgradeCost->text, info = ui->preRace().upgradeInfo->text;
  // Nothing tells the shop that the coins changed; the button's state follows within a frame.
  Frames(1);
  // The button says so before the tap: shaded and not interactable; enough coins wake it up.
  EXPECT_FALSE(ui->preRace().upgradeButtonClickable->interactable);
  EXPECT_TRUE(ui->preGameScreen().Rect("upgradeButtonDim").gameObject().activeSelf());
  TheGame().coins += 1.0f;
  Frames(1);
  EXPECT_TRUE(ui->preRace().upgradeButtonClickable->interactable);
  EXPECT_FALSE(ui->preGameScreen().Rect("upgradeButtonDim").gameObject().activeSelf());
  // No frame runs between this and the tap, so the press starts while the button is still awake
  // from the richer balance. The purchase must be refused all the same.
  TheGame().coins -= 1.0f;
  Buy();
  EXPECT_EQ(progression->GetUpgradeStage(UpgradeType::Speed), 0);
  EXPECT_EQ(ui->preRace().upgradeCost->text, cost);
  EXPECT_EQ(ui->preRace().upgradeInfo->text, info);
}

TEST_F(ShopTest, ValuesAreRoundedToOneDecimalOnTheWidenedFloatTiesToEven) {
  struct Row {
    float value;
    // 1.25 is exact in binary, a true tie, and goes to the even 1.2. The others are not: 1.35f
    // widens to about 1.35000002 and rounds up to 1.4, while 0.95f is about 0.94999999 and 2.05f
    // about 2.04999995, so both round down. A zero decimal is dropped, hence "2".
    const char* shown;
  } rows[] = {{1.25f, "1.2"}, {1.35f, "1.4"}, {2.05f, "2"}, {3.0f, "3"}, {120.0f, "120"}, {0.95f, "0.9"}};
  // The rows rewrite the definition, so the screen is given a copy and the game state's
  // progression keeps its values.
  auto own = std::make_shared<UserProgression>(*progression);
  ui->preRace().userProgression = own;
  UpgradeProcedural& d = own->upgrades.at(UpgradeType::Coins);
  d.displaySuffix = "x";
  own->userUpgrades[UpgradeType::Coins] = 0;
  for (const Row& r : rows) {
    // With both ends of the range equal, the current and the next value are the same number, so
    // one row checks both labels.
    d.displayRange = rk::Vec2(r.value, r.value);
    ui->UpdateUpgradeDisplay(UpgradeType::Coins, rk::Color(1.0f), rk::Color(1.0f));
    EXPECT_EQ(ui->preRace().upgradeCurrent->text, std::string(r.shown) + "x") << r.value;
    EXPECT_EQ(ui->preRace().upgradeNext->text, std::string(r.shown) + "x") << r.value;
  }
}

TEST_F(ShopTest, AnUndefinedUpgradeChangesNothingAndALoadedVideoRefreshesTheShownOne) {
  // Shows Speed first, so that a wrong switch to the erased Coins upgrade would be visible.
  ShowSpeed();
  auto own = std::make_shared<UserProgression>(*progression);
  own->upgrades.erase(UpgradeType::Coins);
  ui->preRace().userProgression = own;
  const std::string info = ui->preRace().upgradeInfo->text;
  // The all-zero colours differ from the tab's; had they been applied, the last colour check of
  // this test would catch it.
  ui->UpdateUpgradeDisplay(UpgradeType::Coins, rk::Color(0.0f), rk::Color(0.0f));
  EXPECT_EQ(ui->preRace().selectedUpgrade, UpgradeType::Speed);
  EXPECT_EQ(ui->preRace().upgradeInfo->text, info);

  // Writing the map does not call the shop, so the label keeps the old level until something
  // refreshes it. Stage 3 then reads "Level 4".
  own->userUpgrades[UpgradeType::Speed] = 3;  // changed behind the shop's back
  // False reports that no video is loaded, and the stale text must stay; only true triggers the
  // refresh.
  sdk->OnRewardedVideoLoaded.Raise(false);
  EXPECT_EQ(ui->preRace().upgradeInfo->text, info);
  sdk->OnRewardedVideoLoaded.Raise(true);
  EXPECT_EQ(ui->preRace().upgradeInfo->text, own->Definition(UpgradeType::Speed).info + " (Level 4)");
  EXPECT_EQ(ui->preRace().upgradeButton[0]->color, FaceOf("tabSpeed")) << "a refresh keeps the colours";
}

}  // namespace
}  // namespace game::test
