/*
 * Connects the shop's elements on the pre-game screen and keeps them in step with the selected
 * upgrade. BindShop caches the elements, and from then on UpdateUpgradeDisplay does the drawing:
 * it records selectedUpgrade, fills the labels, tints the button and ends in StyleShop, which
 * marks the tabs and refreshes the buy button. A purchase and a loaded video both redraw through
 * it. The current tint is stored only on the button images, so those redraws read it back from
 * there.
 */
#include "engine/core/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/race/GameState.h"
#include "game/screens/ScreenChecks.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/UIUpgrade.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

/// The shop's tabs: each is a TabButton of the "shopTabs" group whose selection calls its
/// UIUpgrade (its own image carries its face colour, its parent's its backdrop colour).
constexpr const char* kShopTabs[] = {"tabSpeed", "tabCoins"};
constexpr float kUnselectedTabScale = 0.92f;

}  // namespace

// Covers the names that BindShop and the styling methods look up, so renaming an element means
// changing both places. Each tab also needs companions built from its own name: tabSpeed requires
// tabSpeedBack and tabSpeedDim.
void RequireShopElements(const InterfaceScreens& s) {
  const rk::UiScreen& pre = s.preGame;
  for (const char* label : {"upgradeInfo", "upgradeCurrent", "upgradeNext", "upgradeCost"}) pre.Require(label, rk::UiPart::Text);
  pre.Require("upgradeWithCurrency");
  pre.Require("upgradeWithRewardedVideo");
  pre.Require("upgradeButtonFace", rk::UiPart::Image);
  pre.Require("upgradeButtonBack", rk::UiPart::Image | rk::UiPart::Button);
  pre.Require("nextUpgradeBackground", rk::UiPart::Image);
  pre.Require("upgradeButtonDim", rk::UiPart::Image);
  pre.Require("shopTabs", rk::UiPart::Rect, "TabGroup");
  for (const char* tab : kShopTabs) {
    pre.Require(tab, rk::UiPart::Image, "TabButton");
    pre.Require(tab, rk::UiPart::Image, "UIUpgrade");
    pre.Require(std::string(tab) + "Back", rk::UiPart::Image);
    pre.Require(std::string(tab) + "Dim", rk::UiPart::Image);
  }
}

// Needs preGameLayout_ and userProgression in place beforehand; without userProgression no
// purchase handler is added and the labels would not follow a purchase.
void UserInterfaceController::BindShop() {
  const rk::UiLayout& pre = preGameLayout_;
  upgradeInfo = pre.Get<rk::Text>("upgradeInfo");
  upgradeCurrent = pre.Get<rk::Text>("upgradeCurrent");
  upgradeNext = pre.Get<rk::Text>("upgradeNext");
  upgradeCost = pre.Get<rk::Text>("upgradeCost");
  upgradeWithCurrency = pre.Rect("upgradeWithCurrency");
  upgradeWithRewardedVideo = pre.Rect("upgradeWithRewardedVideo");
  // Index 0 is the face and index 1 the backdrop; the colour code below relies on this order.
  upgradeButton = {pre.Get<rk::UiImage>("upgradeButtonFace"), pre.Get<rk::UiImage>("upgradeButtonBack")};
  upgradeButtonClickable = pre.Get<rk::Button>("upgradeButtonBack");
  nextUpgradeBackground = pre.Get<rk::UiImage>("nextUpgradeBackground");
  // A purchase shows its new stage and balance at once.
  if (userProgression)
    userProgression->onPurchased.Add(*this, [this](UpgradeType) {
      // The purchased type is ignored: the selected upgrade is redrawn, and passing the button's
      // present colours keeps its tint.
      UpdateUpgradeDisplay(selectedUpgrade, upgradeButton[0]->color, upgradeButton[1]->color);
      UpdateCoinCount();
    });
}

void UserInterfaceController::UpdateUpgradeDisplay(UpgradeType upgradeType, const rk::Color& defaultColor,
                                                   const rk::Color& backdropColor) {
  if (!userProgression) return;
  const auto found = userProgression->upgrades.find(upgradeType);
  // An unknown type leaves the previous selection, labels and colours untouched.
  if (found == userProgression->upgrades.end()) return;
  // Set before StyleShop runs, because the buy button's state is worked out from selectedUpgrade.
  selectedUpgrade = upgradeType;
  const UpgradeProcedural& d = found->second;
  const int level = userProgression->userUpgrades[upgradeType];
  auto set = [](const Label& label, std::string text) {
    if (label) label->text = std::move(text);
  };
  auto value = [&](bool next) {
    return rk::FormatOneDecimal(userProgression->GetUpgradeDisplay(upgradeType, next)) + d.displaySuffix;
  };
  set(upgradeInfo, d.info + rk::Format(" (Level {0})", {std::to_string(level + 1)}));
  set(upgradeCurrent, value(false));
  if (upgradeWithCurrency) upgradeWithCurrency->gameObject().SetActive(true);
  if (upgradeWithRewardedVideo) upgradeWithRewardedVideo->gameObject().SetActive(false);
  // Levels count from zero but are shown from one. With 5 stages, level 4 reads "Level 5" and
  // still has a price, while level 5 reads "Level 6" and MAX.
  if (level + 1 > d.stages) {
    set(upgradeNext, "MAX");
    set(upgradeCost, "MAX");
    upgradeWithRewardedVideoValid_ = false;
  } else {
    set(upgradeNext, value(true));
    set(upgradeCost, std::to_string(userProgression->GetUpgradeCost(upgradeType)));
  }
  if (upgradeButton.size() >= 2) {
    if (upgradeButton[0]) upgradeButton[0]->color = defaultColor;
    if (upgradeButton[1]) upgradeButton[1]->color = backdropColor;
  }
  if (nextUpgradeBackground) nextUpgradeBackground->color = defaultColor;
  StyleShop(upgradeType);
}

bool UserInterfaceController::CanBuySelected() const {
  // Missing progression or an empty answer counts as unable to buy, which leaves the button
  // shaded.
  return userProgression && userProgression->CanPurchaseUpgrade(selectedUpgrade).value_or(false);
}

void UserInterfaceController::UpdateBuyButton() {
  // Too few coins (or nothing left to buy): the buy button is shaded and takes no tap. The
  // balance can change under the shop, so this follows it every frame.
  const bool affordable = CanBuySelected();
  if (upgradeButtonClickable) upgradeButtonClickable->interactable = affordable;
  if (preGameLayout_.Has("upgradeButtonDim")) preGameLayout_.Rect("upgradeButtonDim").gameObject().SetActive(!affordable);
}

void UserInterfaceController::StyleShop(UpgradeType shown) {
  const rk::UiLayout& pre = preGameLayout_;
  auto show = [&](const std::string& name, bool on) {
    if (pre.Has(name)) pre.Rect(name).gameObject().SetActive(on);
  };
  // The selected tab stands at full size and colour; the other is shaded and sunk a little.
  for (const char* name : kShopTabs) {
    if (!pre.Has(name)) continue;
    const auto* upgrade = pre.Rect(name).gameObject().GetComponent<UIUpgrade>();
    if (!upgrade) continue;
    const bool selected = upgrade->upgradeType == shown;
    show(std::string(name) + "Dim", !selected);
    // Without a Back element the tab itself is scaled, so an unselected tab still looks sunk.
    rk::Transform& back = pre.Has(std::string(name) + "Back") ? pre.Rect(std::string(name) + "Back").transform()
                                                              : pre.Rect(name).transform();
    back.SetLocalScale(rk::Vec3(selected ? 1.0f : kUnselectedTabScale));
  }
  // Another upgrade can have another price, so the button is brought up to date with the selection
  // at once.
  UpdateBuyButton();
}

void UserInterfaceController::OnBuyUpgrade() {
  // Buying with a video is prepared but never offered: the shop only sells for coins.
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->BuyUpgrade(true);
}

void UserInterfaceController::OnRewardedVideoLoaded(bool loaded) {
  // Both images must exist because their colours are read below; a failed load changes nothing.
  if (!loaded || upgradeButton.size() < 2 || !upgradeButton[0] || !upgradeButton[1]) return;
  UpdateUpgradeDisplay(selectedUpgrade, upgradeButton[0]->color, upgradeButton[1]->color);
}

}  // namespace game
