/*
 * Connects the controls shown before a race to the game state, the saved preferences and the
 * upgrade progression. Bind fills the fields from the table and adds the name and purchase
 * handlers, then Start loads the saved name and applies the current settings. Settings taps go
 * through FlipSwitch, which changes the game state and stores the choice before the icons follow.
 * The shop redraws through UpdateUpgradeDisplay, which also moves selectedUpgrade, the upgrade
 * that the buy button's state is worked out from. Update repeats only that last check while the
 * screen is active.
 */
#include "game/core/GameContext.h"
#include "game/screens/PreRaceController.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/TextFormat.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Utf8.h"
#include "game/presentation/Haptic.h"
#include "game/race/GameState.h"
#include "game/screens/HudController.h"
#include "game/screens/ScreenTable.h"
#include "game/screens/widgets/UIUpgrade.h"

namespace game {

namespace {

using P = PreRaceController;
using rk::UiPart;

constexpr const char* kPlayerNameKey = "playerName";
constexpr float kUnlitSwitchAlpha = 0.4f;  ///< the settings switch's half that is not the setting
constexpr float kUnselectedTabScale = 0.92f;

// Covers the plain space, the no-break space, the ideographic space and the Unicode range from
// U+2000 to the zero-width space U+200B. A name made only of these trims to nothing.
bool IsSpace(char32_t cp) { return cp == U' ' || cp == 0x00A0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B); }

}  // namespace

/// pregame.json. The shop's tabs are TabButtons of the "shopTabs" group whose selection calls
/// their UIUpgrade (each tab's own image carries its face colour, its parent's its backdrop).
const ScreenTable<P>& PreRaceController::Table() {
  static const auto table = [] {
    ScreenTable<P> t;
    // The element upgradeButtonBack is bound twice: as image 1 of upgradeButton, for its colour,
    // and as the button that takes the tap.
    t.Bind("preGame", &P::preGame)
        .Bind("startControl", &P::startControl).OnClick("startControl", &P::OnStartPressed)
        .Bind("nameEntry", &P::nameInput)
        .OnClick("settingsButton", &P::ToggleSettings)
        .Bind("settingsContent", &P::settingsContent)
        // The panel closes from its own close control and from a tap on the shade around it.
        .OnClick("settingsClose", &P::CloseSettings)
        .Bind("settingsShade", &P::settingsShade_, UiPart::Button).OnClick("settingsShade", &P::CloseSettings)
        .OnClick("hapticsToggle", &P::ToggleHaptics)
        .OnClick("soundToggle", &P::ToggleSound)
        .OnClick("privacyButton", &P::OnPrivacyPolicyTriggered)
        .Bind("hapticsOn", &P::hapticsOn).Bind("hapticsOff", &P::hapticsOff)
        .Bind("soundOn", &P::soundOn).Bind("soundOff", &P::soundOff)
        .BindAt("hapticsOnText", &P::switchTexts_, 0, true).BindAt("hapticsOffText", &P::switchTexts_, 1, true)
        .BindAt("soundOnText", &P::switchTexts_, 2, true).BindAt("soundOffText", &P::switchTexts_, 3, true)
        .Bind("upgradeInfo", &P::upgradeInfo)
        .Bind("upgradeCurrent", &P::upgradeCurrent)
        .Bind("upgradeNext", &P::upgradeNext)
        .Bind("upgradeCost", &P::upgradeCost)
        .Bind("upgradeWithCurrency", &P::upgradeWithCurrency)
        .Bind("upgradeWithRewardedVideo", &P::upgradeWithRewardedVideo)
        .BindAt("upgradeButtonFace", &P::upgradeButton, 0)
        .BindAt("upgradeButtonBack", &P::upgradeButton, 1)
        .Bind("upgradeButtonBack", &P::upgradeButtonClickable)
        .Bind("nextUpgradeBackground", &P::nextUpgradeBackground)
        .Bind("upgradeButtonDim", &P::upgradeButtonDim_, UiPart::Image)
        .Require("shopTabs", UiPart::Rect, "TabGroup");
    // One index fills three parallel lists: tabSpeed is 0 and tabCoins is 1 in tabFaces_,
    // tabBacks_ and tabDims_. StyleShop relies on equal indices meaning the same tab.
    std::size_t i = 0;
    for (const std::string tab : {"tabSpeed", "tabCoins"}) {
      t.Require(tab, UiPart::Image, "TabButton")
          .Require(tab, UiPart::Image, "UIUpgrade")
          .BindAt(tab, &P::tabFaces_, i)
          .BindAt(tab + "Back", &P::tabBacks_, i)
          .BindAt(tab + "Dim", &P::tabDims_, i);
      ++i;
    }
    return t;
  }();
  return table;
}

void PreRaceController::Require(const rk::UiScreen& screen) { Table().Require(screen); }

// Set userProgression before calling this: without it the purchase handler is not added. BindAll
// also has to come before the lines that use nameInput, which do not check it.
void PreRaceController::Bind(const rk::UiLayout& layout, HudController& hud) {
  hud_ = hud;
  Table().BindAll(*this, layout);
  nameInput->characterLimit = kPlayerNameLimit;
  nameInput->onValueChanged.Add(*this, [this](const std::string&) { OnPlayerNameChanged(); });
  nameInput->onEndEdit.Add(*this, [this](const std::string&) { OnPlayerNameEditEnded(); });
  // A purchase shows its new stage and balance at once.
  if (userProgression)
    userProgression->onPurchased.Add(*this, [this](UpgradeType) {
      // The button's present colours are handed back in, so a purchase changes the texts and
      // leaves the look alone.
      UpdateUpgradeDisplay(selectedUpgrade, upgradeButton[0]->color, upgradeButton[1]->color);
      if (hud_) hud_->UpdateCoinCount();
    });
}

void PreRaceController::Visit(rk::FieldVisitor& v) {
  Table().Visit(*this, v);
  v("hud_", hud_);
}

void PreRaceController::Start() {
  rk::Engine& engine = gameObject().engine();
  engine.sdk().OnRewardedVideoLoaded.Add(*this, [this](bool loaded) { OnRewardedVideoLoaded(loaded); });
  if (upgradeButtonClickable) upgradeButtonClickable->onClick.Add(*this, [this] { OnBuyUpgrade(); });
  const rk::PreferenceStore& prefs = engine.prefs();
  // The stored name is cleaned again on loading, and set without notifying so that loading does
  // not trigger another save.
  if (nameInput && prefs.HasKey(kPlayerNameKey))
    nameInput->SetTextWithoutNotify(CleanPlayerName(prefs.GetString(kPlayerNameKey)));
  const GameState* state = GameContext::Of(*this).gameState.Get();
  // Without a game state, sound and haptics both show as on.
  const bool sound = state ? state->soundEnabled : true;
  SetHapticsIcon(state ? state->hapticsEnabled : true);
  SetSoundIcon(sound);
  // The volume is set here as well as in ToggleSound, so a saved "off" holds before the switch is
  // touched.
  rk::AudioListener::SetVolume(sound ? 1.0f : 0.0f);
  Show(settingsContent, settingsVisible_);
}

void PreRaceController::Update() {
  if (preGame && preGame->gameObject().activeInHierarchy()) UpdateBuyButton();
}

void PreRaceController::OnStartPressed() {
  // One press starts one race; the screen goes when the race enters InGame.
  if (GameContext::Of(*this).currentGameState != EGameState::PreGame) return;
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->StartGame();
}

bool PreRaceController::StartControlShowing() const {
  return startControl && startControl->gameObject().activeInHierarchy() &&
         GameContext::Of(*this).currentGameState == EGameState::PreGame;
}

rk::Vec2 PreRaceController::StartControlScreenCentre() const {
  // A zero vector stands for "no position": the control or its rect is missing.
  if (!startControl) return rk::Vec2(0.0f);
  rk::Canvas::ForceUpdateCanvases(gameObject().engine());  // the first frame may not have laid out yet
  const auto* rect = startControl->gameObject().GetComponent<rk::RectTransform>();
  if (!rect) return rk::Vec2(0.0f);
  const auto corners = rect->worldCorners();
  // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre: (100, 200) and (300,
  // 260) give (200, 230).
  return rk::Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

// ------------------------------------------------------------------------------ settings

void PreRaceController::ToggleSettings() {
  settingsVisible_ = !settingsVisible_;
  Show(settingsContent, settingsVisible_);
  Show(settingsShade_, settingsVisible_);
}

void PreRaceController::CloseSettings() {
  // The guard matters because the only way to close is to toggle: a close request on a shut panel
  // would open it.
  if (settingsVisible_) ToggleSettings();
}

std::optional<bool> PreRaceController::FlipSwitch(bool GameState::*setting, const char* key) {
  GameState* state = GameContext::Of(*this).gameState.Get();
  if (!state) return std::nullopt;
  // A reference into the game state, so the flip takes effect there at once, before anything is
  // stored.
  bool& on = state->*setting;
  on = !on;
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  prefs.SetInt(key, on ? 1 : -1);
  (void)prefs.Save();
  return on;
}

void PreRaceController::ToggleHaptics() {
  const std::optional<bool> on = FlipSwitch(&GameState::hapticsEnabled, "haptics");
  if (!on) return;
  // Played after the flip and only when haptics were turned on, so the player feels the new
  // setting.
  if (*on) PlayHaptic(*this, rk::HapticKind::MediumImpact);
  SetHapticsIcon(*on);
}

void PreRaceController::SetHapticsIcon(bool on) {
  if (hapticsOn) hapticsOn->SetEnabled(on);
  if (hapticsOff) hapticsOff->SetEnabled(!on);
  LightSwitchTexts(0, on);
}

// `first` is the index of the "on" text, with its "off" text right after, so it must be 0 or 2.
// With first 2 and on false, text 2 fades to 0.4 and text 3 gets full alpha.
void PreRaceController::LightSwitchTexts(int first, bool on) {
  // The half that is the setting reads bright on its lit pill; the other fades back.
  for (const bool half : {true, false})
    if (const Label& text = switchTexts_[static_cast<std::size_t>(first + (half ? 0 : 1))])
      text->color.a = half == on ? 1.0f : kUnlitSwitchAlpha;
}

void PreRaceController::ToggleSound() {
  const std::optional<bool> on = FlipSwitch(&GameState::soundEnabled, "sound");
  if (!on) return;
  rk::AudioListener::SetVolume(*on ? 1.0f : 0.0f);
  SetSoundIcon(*on);
}

void PreRaceController::SetSoundIcon(bool on) {
  if (soundOn) soundOn->SetEnabled(on);
  if (soundOff) soundOff->SetEnabled(!on);
  LightSwitchTexts(2, on);
}

void PreRaceController::OnPrivacyPolicyTriggered() {
  // Hidden before the consent screen opens; the callback in ShowConsentSettings brings it back.
  gameObject().engine().sdk().HideCrossPromo();
  ShowConsentSettings();
}

void PreRaceController::ShowConsentSettings() {
  // The cross-promotion comes back when the consent screen closes, unless this race scene has
  // gone by then.
  const rk::Ref<PreRaceController> self(this);
  rk::Engine& engine = gameObject().engine();
  engine.sdk().ShowConsentSettings([self, &engine] {
    if (self) engine.sdk().ShowCrossPromo();
  });
}

// ------------------------------------------------------------------------------ name

std::string PreRaceController::CleanPlayerName(std::string_view name) {
  // The scan works on whole code points in two states. Outside a tag they go to `kept`; inside one
  // they go to `tag`, which is dropped at the closing bracket, so "A<red>nn" becomes "Ann".
  const std::string visible = rk::utf8::WithoutControls(name);
  std::u32string kept;
  bool inTag = false;
  std::u32string tag;
  for (std::size_t pos = 0; pos < visible.size();) {
    const char32_t cp = rk::utf8::Next(visible, pos);
    if (inTag) {
      tag.push_back(cp);
      if (cp == U'>') {
        inTag = false;
        tag.clear();
      }
      continue;
    }
    if (cp == U'<') {
      inTag = true;
      tag.assign(1, cp);
      continue;
    }
    kept.push_back(cp);
  }
  // In "I <3 U" the scan ends inside a supposed tag, and adding the held text back keeps the name
  // whole.
  if (inTag) kept += tag;  // a "<" that never closes is no tag
  auto trim = [](std::u32string& s) {
    // For a string of spaces only, b runs up to e and the result is empty.
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    s = s.substr(b, e - b);
  };
  trim(kept);
  // Sizes here count code points, not bytes, so accented letters do not use up the limit faster.
  if (kept.size() > static_cast<std::size_t>(kPlayerNameLimit)) {
    kept.resize(kPlayerNameLimit);
    // The cut can expose a space: 23 letters, a space and more text are cut to 24, then trimmed to
    // 23.
    trim(kept);
  }
  std::string out;
  for (char32_t cp : kept) rk::utf8::Append(out, cp);
  return out;
}

// Saves on every change, so the name is kept even if the edit never ends properly. The entry's own
// text is left alone here.
void PreRaceController::OnPlayerNameChanged() {
  if (!nameInput) return;
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  prefs.SetString(kPlayerNameKey, CleanPlayerName(nameInput->text()));
  (void)prefs.Save();
}

void PreRaceController::OnPlayerNameEditEnded() {
  // While typing, the entry keeps what was typed (a space between two words); once the edit
  // ends it shows the name as it was stored.
  if (!nameInput) return;
  // Set without notifying, since the cleaned name was already stored while typing.
  nameInput->SetTextWithoutNotify(CleanPlayerName(nameInput->text()));
}

// ------------------------------------------------------------------------------ shop

void PreRaceController::UpdateUpgradeDisplay(UpgradeType upgradeType, const rk::Color& defaultColor,
                                                   const rk::Color& backdropColor) {
  if (!userProgression) return;
  const auto found = userProgression->upgrades.find(upgradeType);
  if (found == userProgression->upgrades.end()) return;
  // Set only after the lookup succeeded, so an unknown type leaves both the selection and the
  // display as they were.
  selectedUpgrade = upgradeType;
  const UpgradeProcedural& d = found->second;
  // Levels count from 0 while the label counts from 1: level 0 reads "Level 1".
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
  // True once level reaches stages. With 5 stages, level 4 still shows a next value and a cost (5
  // > 5 is false), while level 5 shows MAX.
  if (level + 1 > d.stages) {
    set(upgradeNext, "MAX");
    set(upgradeCost, "MAX");
    upgradeWithRewardedVideoValid_ = false;
  } else {
    set(upgradeNext, value(true));
    set(upgradeCost, std::to_string(userProgression->GetUpgradeCost(upgradeType)));
  }
  if (upgradeButton.size() >= 2) {
    // The purchase and video handlers pass references to these very colours; each is then written
    // onto itself, so nothing changes.
    if (upgradeButton[0]) upgradeButton[0]->color = defaultColor;
    if (upgradeButton[1]) upgradeButton[1]->color = backdropColor;
  }
  if (nextUpgradeBackground) nextUpgradeBackground->color = defaultColor;
  StyleShop(upgradeType);
}

bool PreRaceController::CanBuySelected() const {
  // No progression, or no answer from it, counts as not affordable.
  return userProgression && userProgression->CanPurchaseUpgrade(selectedUpgrade).value_or(false);
}

void PreRaceController::UpdateBuyButton() {
  // Too few coins (or nothing left to buy): the buy button is shaded and takes no tap. The
  // balance can change under the shop, so this follows it every frame.
  const bool affordable = CanBuySelected();
  if (upgradeButtonClickable) upgradeButtonClickable->interactable = affordable;
  Show(upgradeButtonDim_, !affordable);
}

void PreRaceController::StyleShop(UpgradeType shown) {
  // The selected tab stands at full size and colour; the other is shaded and sunk a little.
  for (std::size_t i = 0; i < tabFaces_.size(); ++i) {
    // Tabs are matched by the upgrade type on their UIUpgrade, not by position, so their order
    // does not decide which one is lit.
    const auto* upgrade = tabFaces_[i] ? tabFaces_[i]->gameObject().GetComponent<UIUpgrade>() : nullptr;
    if (!upgrade) continue;
    // The scale goes on the tab's backdrop, or on its face when it has none: 1 when selected, 0.92
    // otherwise.
    const bool selected = upgrade->upgradeType == shown;
    Show(tabDims_[i], !selected);
    (tabBacks_[i] ? tabBacks_[i] : tabFaces_[i])->transform().SetLocalScale(rk::Vec3(selected ? 1.0f : kUnselectedTabScale));
  }
  // Run at once so that a new selection does not show the previous one's buy state until the next
  // Update.
  UpdateBuyButton();
}

// Nothing is redrawn here; the texts and the coin count follow from the onPurchased handler added
// in Bind.
void PreRaceController::OnBuyUpgrade() {
  // Buying with a video is prepared but never offered: the shop only sells for coins.
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->BuyUpgrade(true);
}

void PreRaceController::OnRewardedVideoLoaded(bool loaded) {
  // A failed load changes nothing. Both button images are needed because their colours are read
  // for the redraw.
  if (!loaded || upgradeButton.size() < 2 || !upgradeButton[0] || !upgradeButton[1]) return;
  UpdateUpgradeDisplay(selectedUpgrade, upgradeButton[0]->color, upgradeButton[1]->color);
}

}  // namespace game
