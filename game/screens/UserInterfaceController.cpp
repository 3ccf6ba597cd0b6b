#include "game/screens/UserInterfaceController.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/FieldVisitor.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Utf8.h"
#include "game/app/GameAssets.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/presentation/Haptic.h"
#include "game/core/SuperInvoke.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/ScreenChecks.h"
#include "game/screens/widgets/CoinPickup.h"

namespace game {

namespace {

constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;
constexpr const char* kPlayerNameKey = "playerName";
constexpr const char* kTutorialGliderKey = "tutorialGlider";
constexpr float kUnlitSwitchAlpha = 0.4f;  ///< the settings switch's half that is not the setting

/// Shows or hides an element; a missing one is left alone (a screen not laid out yet).
void Show(const UserInterfaceController::Rect& rect, bool on) {
  if (rect) rect->gameObject().SetActive(on);
}

void ShowLabel(const UserInterfaceController::Label& label, bool on) {
  if (label) label->gameObject().SetActive(on);
}

/// Calls `action` whenever the named button of a built screen is clicked.
template <typename F>
void OnClick(const rk::UiLayout& layout, std::string_view name, rk::Component& owner, F action) {
  layout.Get<rk::Button>(name).onClick.Add(owner, std::move(action));
}

bool IsSpace(char32_t cp) { return cp == U' ' || cp == 0x00A0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B); }

}  // namespace

void RequireFlowElements(const InterfaceScreens& s) {
  const rk::UiScreen& pre = s.preGame;
  pre.Require("preGame");
  pre.Require("startControl", rk::UiPart::Button);
  pre.Require("nameEntry", rk::UiPart::Input);
  pre.Require("settingsButton", rk::UiPart::Button);
  pre.Require("settingsContent");
  pre.Require("settingsClose", rk::UiPart::Button);
  pre.Require("settingsShade", rk::UiPart::Button);
  pre.Require("hapticsToggle", rk::UiPart::Button);
  pre.Require("soundToggle", rk::UiPart::Button);
  pre.Require("privacyButton", rk::UiPart::Button);
  for (const char* icon : {"hapticsOn", "hapticsOff", "soundOn", "soundOff"}) pre.Require(icon, rk::UiPart::Image);
  const rk::UiScreen& tut = s.tutorials;
  tut.Require("controlsTutorial");
  tut.Require("tutorialKillPanel", rk::UiPart::Button);
  tut.Require("tutorialGlidingPanel");
}

// ------------------------------------------------------------------------------ creation

void UserInterfaceController::Awake() {
  ClaimInstance();
  rk::Engine& engine = gameObject().engine();
  if (GameAssets::Loaded()) {
    const GameAssets& assets = GameAssets::Get();
    tutorialGlidingTimeScale = assets.tuning.tutorialGlidingTimeScale;
    userProgression = assets.userProgression;
    // The screens; their files' sorting orders stack them (the pre-race panels over the HUD).
    preGameLayout_ = rk::BuildScreen(engine, assets.screens.preGame);
    hudLayout_ = rk::BuildScreen(engine, assets.screens.hud);
    resultsLayout_ = rk::BuildScreen(engine, assets.screens.results);
    tutorialsLayout_ = rk::BuildScreen(engine, assets.screens.tutorials);
    unlockLayout_ = rk::BuildScreen(engine, assets.screens.unlock);
    noticeLayout_ = rk::BuildScreen(engine, assets.screens.notice);
    BindFlow();
    BindHud();
    BindShop();
    BindResults();
  }
  // A second controller leaves the instance alone but follows the race all the same. Nothing is
  // ever taken off these lists: the next scene's game state and roster empty them.
  GameState::OnGameStateChanged.Add(*this, [this](EGameState s) { OnGameStateChanged(s); });
  GameState::OnGameStart.Add(*this, [this] { OnRaceStart(); });
  CartManager::OnOpponentKill.Add(*this, [this] {
    UpdateKillCount();
    if (kills) StartRoutine(StatsBop(kills));
  });
}

void UserInterfaceController::BindFlow() {
  const rk::UiLayout& pre = preGameLayout_;
  preGame = pre.Rect("preGame");
  startControl = pre.Get<rk::Button>("startControl");
  OnClick(pre, "startControl", *this, [this] { OnStartPressed(); });
  rk::InputField& name = pre.Get<rk::InputField>("nameEntry");
  name.characterLimit = kPlayerNameLimit;
  nameInput = name;
  name.onValueChanged.Add(*this, [this](const std::string&) { OnPlayerNameChanged(); });
  name.onEndEdit.Add(*this, [this](const std::string&) { OnPlayerNameEditEnded(); });

  settingsContent = pre.Rect("settingsContent");
  hapticsOn = pre.Get<rk::UiImage>("hapticsOn");
  hapticsOff = pre.Get<rk::UiImage>("hapticsOff");
  soundOn = pre.Get<rk::UiImage>("soundOn");
  soundOff = pre.Get<rk::UiImage>("soundOff");
  OnClick(pre, "settingsButton", *this, [this] { ToggleSettings(); });
  // The panel closes from its own close control and from a tap on the shade around it.
  OnClick(pre, "settingsClose", *this, [this] { if (settingsVisible_) ToggleSettings(); });
  OnClick(pre, "settingsShade", *this, [this] { if (settingsVisible_) ToggleSettings(); });
  OnClick(pre, "hapticsToggle", *this, [this] { ToggleHaptics(); });
  OnClick(pre, "soundToggle", *this, [this] { ToggleSound(); });
  OnClick(pre, "privacyButton", *this, [this] { OnPrivacyPolicyTriggered(); });

  const rk::UiLayout& tut = tutorialsLayout_;
  controlsTutorial = tut.Rect("controlsTutorial");
  tutorialKillPanel = tut.Rect("tutorialKillPanel");
  tutorialGlidingPanel = tut.Rect("tutorialGlidingPanel");
  // The kill tutorial's panel is its own control: a tap anywhere on it closes it.
  OnClick(tut, "tutorialKillPanel", *this, [this] { ToggleKillTutorial(false); });

  // The in-game and post-game screens are laid out by the HUD's and the results' files.
  inGame = hudLayout_.Rect("inGame");
  postGame = resultsLayout_.Rect("postGame");
}

// ------------------------------------------------------------------------------ first frame

void UserInterfaceController::Start() {
  rk::Engine& engine = gameObject().engine();
  // A reload in the middle of a tutorial must not carry its slow motion into this race.
  engine.time().timeScale = 1.0f;
  engine.time().fixedDeltaTime = kDefaultPhysicsStep;

  engine.sdk().OnRewardedVideoLoaded.Add(*this, [this](bool loaded) { OnRewardedVideoLoaded(loaded); });
  if (reviveButton) reviveButton->onClick.Add(*this, [this] { OnReviveClicked(); });
  if (coinMultiplierButton) coinMultiplierButton->onClick.Add(*this, [this] { OnCoinMultiplierClicked(); });
  if (upgradeButtonClickable) upgradeButtonClickable->onClick.Add(*this, [this] { OnBuyUpgrade(); });

  UpdateKillCount();
  UpdateCoinCount();

  const rk::PreferenceStore& prefs = engine.prefs();
  if (nameInput && prefs.HasKey(kPlayerNameKey))
    nameInput->SetTextWithoutNotify(CleanPlayerName(prefs.GetString(kPlayerNameKey)));

  GameState* state = GameState::Instance();
  if (state) countdownDuration = state->preGameDelay + 1;

  if (CartManager* roster = CartManager::Instance(); roster && roster->playerCart)
    roster->playerCart->OnFinishGlideStart.Add(*this, [this](float t) { OnFinishGlideStart(t); });

  const bool haptics = state ? state->hapticsEnabled : true;
  const bool sound = state ? state->soundEnabled : true;
  SetHapticsIcon(haptics);
  SetSoundIcon(sound);
  rk::AudioListener::SetVolume(sound ? 1.0f : 0.0f);

  Show(settingsContent, settingsVisible_);
}

// ------------------------------------------------------------------------------ frames

void UserInterfaceController::Update() {
  // Test key: forget every saved value. No save follows and what is loaded stays in memory. A
  // "b" typed into the name entry is a letter, not the key.
  rk::Engine& engine = gameObject().engine();
  if (DevKeys::enabled && engine.input().GetKeyDown(rk::Key::B)) {
    const rk::EventSystem* events = rk::EventSystem::Of(engine);
    const bool typing = (nameInput && nameInput->isFocused()) || (events && events->selected());
    if (!typing) engine.prefs().DeleteAll();
  }
  UpdateHud();
  UpdateShades();
  if (preGame && preGame->gameObject().activeInHierarchy()) UpdateBuyButton();
}

void UserInterfaceController::LateUpdate() { PlaceKillStats(); }

bool UserInterfaceController::RaceCovered() const {
  if (settingsVisible_) return true;
  if (postGame && postGame->gameObject().activeInHierarchy()) return true;
  if (unlockLayout_.Has("unlockPopup")) {
    const rk::GameObject& popup = unlockLayout_.Rect("unlockPopup").gameObject();
    if (popup.activeInHierarchy() && rk::CanvasGroup::EffectiveAlpha(popup) > 0.0f) return true;
  }
  return gameObject().engine().sdk().overlayShowing();
}

void UserInterfaceController::UpdateShades() {
  // The results carry their own shade; the unlock popup's follows the popup's fade.
  if (!unlockLayout_.Has("unlockShade") || !unlockLayout_.Has("unlockPopup")) return;
  const rk::GameObject& popup = unlockLayout_.Rect("unlockPopup").gameObject();
  const float alpha = popup.activeInHierarchy() ? rk::CanvasGroup::EffectiveAlpha(popup) : 0.0f;
  rk::GameObject& shade = unlockLayout_.Rect("unlockShade").gameObject();
  shade.SetActive(alpha > 0.0f);
  if (auto* group = shade.GetComponent<rk::CanvasGroup>()) group->alpha = alpha;
}

void UserInterfaceController::Visit(rk::FieldVisitor& v) {
  v(preGame, inGame, postGame, nameInput, controlsTutorial, tutorialKillPanel, tutorialGlidingPanel, settingsContent,
    hapticsOn, hapticsOff, soundOn, soundOff, startControl);
  v(countdown, countdownText, trackProgress, progress, playerIndicator, leaderIndicator, playerPosition, playerPositionBacking, coins,
    coinCount, kills, killCount, powerup, powerupIcon, popupParent, killCoinPopup, landingRewardPopup,
    coinPickupTemplate, coinBurstPickupTemplate, activePowerupCoroutine_);
  v(upgradeInfo, upgradeCurrent, upgradeNext, upgradeWithCurrency, upgradeWithRewardedVideo, upgradeCost,
    upgradeButton, upgradeButtonClickable, nextUpgradeBackground);
  v(rankingsParent, finishText, postPlace, postCoinCount, postKillCount, levelProgress, currentLevel, nextLevel,
    postGameContinue, postGameContinueText, rewardedVideoCoinMultiplierParent, coinMultiplierButton, revive,
    reviveButton, reviveBar, flyingCoinPanel, flyingCoin, flyingCoins, flyingCoinMultiplierTarget, standingsNames);
}

// ------------------------------------------------------------------------------ screen flow

void UserInterfaceController::OnGameStateChanged(EGameState gameState) {
  switch (gameState) {
    case EGameState::PreGame:
      Show(preGame, true);
      Show(inGame, true);
      Show(postGame, false);
      Show(countdown, false);
      Show(powerup, false);
      Show(controlsTutorial, false);
      ShowLabel(playerPosition, false);
      Show(playerPositionBacking, false);
      FadeTrackProgress(false);
      break;
    case EGameState::InGame:
      ShowLabel(playerPosition, true);
      Show(playerPositionBacking, true);
      Show(inGame, true);
      Show(preGame, false);
      Show(postGame, false);
      FadeTrackProgress(true);
      break;
    case EGameState::EndGame: {
      // Each end schedules its own results (a revive and a second end schedule a second).
      const GameState* state = GameState::Instance();
      const float delay = state && state->postGameSuccess ? 3.0f : 1.0f;
      SuperInvoke(
          *this,
          [this] {
            const GameState* now = GameState::Instance();
            int place = -1;
            if (const CartManager* roster = CartManager::Instance(); roster && roster->playerCart) {
              const Cart* mine = roster->playerCart->cart.Get();
              const auto& karts = roster->activeCarts;
              const auto it = std::find_if(karts.begin(), karts.end(), [&](const rk::Ref<Cart>& c) { return c.Get() == mine; });
              if (it != karts.end()) place = static_cast<int>(it - karts.begin());
            }
            PostGameEvaluation(now && now->postGameSuccess, place);
            Show(postGame, true);
            Show(inGame, false);
          },
          delay);
      break;
    }
    case EGameState::PostGame: break;  // a won race announces EndGame next, which opens the results
  }
}

void UserInterfaceController::OnRaceStart() {
  StartRoutine(DoPreRoundCountdown());
  UserInterfaceController* ui = Instance();
  if (!ui) return;
  ui->ToggleTutorial(true);
  const GameState* state = GameState::Instance();
  SuperInvoke(*this, [] { if (UserInterfaceController* i = Instance()) i->ToggleTutorial(false); },
              static_cast<float>(state ? state->preGameDelay : 0));
}

void UserInterfaceController::OnStartPressed() {
  // One press starts one race; the screen goes when the race enters InGame.
  if (GameState::currentGameState != EGameState::PreGame) return;
  if (GameState* state = GameState::Instance()) state->StartGame();
}

bool UserInterfaceController::StartControlShowing() const {
  return startControl && startControl->gameObject().activeInHierarchy() &&
         GameState::currentGameState == EGameState::PreGame;
}

rk::Vec2 UserInterfaceController::StartControlScreenCentre() const {
  if (!startControl) return rk::Vec2(0.0f);
  rk::Canvas::ForceUpdateCanvases(gameObject().engine());  // the first frame may not have laid out yet
  const auto* rect = startControl->gameObject().GetComponent<rk::RectTransform>();
  if (!rect) return rk::Vec2(0.0f);
  const auto corners = rect->worldCorners();
  return rk::Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

void UserInterfaceController::ToggleTutorial(bool active) { Show(controlsTutorial, active); }

// ------------------------------------------------------------------------------ settings

void UserInterfaceController::ToggleSettings() {
  settingsVisible_ = !settingsVisible_;
  Show(settingsContent, settingsVisible_);
  if (preGameLayout_.Has("settingsShade")) preGameLayout_.Rect("settingsShade").gameObject().SetActive(settingsVisible_);
}

void UserInterfaceController::ToggleHaptics() {
  GameState* state = GameState::Instance();
  if (!state) return;
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  state->hapticsEnabled = !state->hapticsEnabled;
  prefs.SetInt("haptics", state->hapticsEnabled ? 1 : -1);
  (void)prefs.Save();
  if (state->hapticsEnabled) PlayHaptic(rk::HapticKind::MediumImpact);
  SetHapticsIcon(state->hapticsEnabled);
}

void UserInterfaceController::SetHapticsIcon(bool on) {
  if (hapticsOn) hapticsOn->SetEnabled(on);
  if (hapticsOff) hapticsOff->SetEnabled(!on);
  LightSwitchTexts("haptics", on);
}

void UserInterfaceController::LightSwitchTexts(const std::string& setting, bool on) {
  // The half that is the setting reads bright on its lit pill; the other fades back.
  for (const bool half : {true, false}) {
    const std::string name = setting + (half ? "OnText" : "OffText");
    if (!preGameLayout_.Has(name)) continue;
    rk::Text& text = preGameLayout_.Get<rk::Text>(name);
    text.color.a = half == on ? 1.0f : kUnlitSwitchAlpha;
  }
}

void UserInterfaceController::ToggleSound() {
  GameState* state = GameState::Instance();
  if (!state) return;
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  state->soundEnabled = !state->soundEnabled;
  prefs.SetInt("sound", state->soundEnabled ? 1 : -1);
  (void)prefs.Save();
  rk::AudioListener::SetVolume(state->soundEnabled ? 1.0f : 0.0f);
  SetSoundIcon(state->soundEnabled);
}

void UserInterfaceController::SetSoundIcon(bool on) {
  if (soundOn) soundOn->SetEnabled(on);
  if (soundOff) soundOff->SetEnabled(!on);
  LightSwitchTexts("sound", on);
}

void UserInterfaceController::OnPrivacyPolicyTriggered() {
  gameObject().engine().sdk().HideCrossPromo();
  ShowConsentSettings();
}

void UserInterfaceController::ShowConsentSettings() {
  // The cross-promotion comes back when the consent screen closes, unless this race scene has
  // gone by then.
  const rk::Ref<UserInterfaceController> self(this);
  rk::Engine& engine = gameObject().engine();
  engine.sdk().ShowConsentSettings([self, &engine] {
    if (self) engine.sdk().ShowCrossPromo();
  });
}

// ------------------------------------------------------------------------------ name

std::string UserInterfaceController::CleanPlayerName(std::string_view name) {
  // Whole characters only: a broken sequence reads as U+FFFD, which counts as a control here.
  std::u32string kept;
  bool inTag = false;
  std::u32string tag;
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t cp = rk::utf8::Next(name, pos);
    if (rk::utf8::IsControl(cp)) continue;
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
  if (inTag) kept += tag;  // a "<" that never closes is no tag
  auto trim = [](std::u32string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    s = s.substr(b, e - b);
  };
  trim(kept);
  if (kept.size() > static_cast<std::size_t>(kPlayerNameLimit)) {
    kept.resize(kPlayerNameLimit);
    trim(kept);
  }
  std::string out;
  for (char32_t cp : kept) rk::utf8::Append(out, cp);
  return out;
}

void UserInterfaceController::OnPlayerNameChanged() {
  if (!nameInput) return;
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  prefs.SetString(kPlayerNameKey, CleanPlayerName(nameInput->text()));
  (void)prefs.Save();
}

void UserInterfaceController::OnPlayerNameEditEnded() {
  // While typing, the entry keeps what was typed (a space between two words); once the edit
  // ends it shows the name as it was stored.
  if (!nameInput) return;
  nameInput->SetTextWithoutNotify(CleanPlayerName(nameInput->text()));
}

// ------------------------------------------------------------------------------ tutorials

void UserInterfaceController::OnFinishGlideStart(float) {
  if (gameObject().engine().prefs().GetInt(kTutorialGliderKey, 0) != -1) StartRoutine(TutorialGliding());
  Show(flyingCoinPanel, true);
}

rk::Routine UserInterfaceController::TutorialGliding() {
  rk::Engine& engine = gameObject().engine();
  const float found = engine.time().timeScale;
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
  Show(tutorialGlidingPanel, true);
  // The panel asks the player to press and hold: a finger that is already down (the player was
  // steering when the kart left the ramp) counts, so the race does not stay slowed until it lifts.
  bool pressed = false;
  while (true) {
    if (engine.input().GetMouseButtonDown() || engine.input().GetMouseButton()) pressed = true;
    co_await rk::NextFrame{};
    if (pressed) break;
  }
  Show(tutorialGlidingPanel, false);
  engine.prefs().SetInt(kTutorialGliderKey, -1);
  (void)engine.prefs().Save();
  engine.time().timeScale = found;
  engine.time().fixedDeltaTime = kDefaultPhysicsStep;
}

void UserInterfaceController::CheckKillTutorial() {
  rk::Engine& engine = gameObject().engine();
  if (engine.prefs().GetInt("tutorialKill", 0) != 0) return;
  tutorialKillVisible = true;
  Show(tutorialKillPanel, true);
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
}

void UserInterfaceController::ToggleKillTutorial(bool active) {
  rk::Engine& engine = gameObject().engine();
  engine.prefs().SetInt("tutorialKill", active ? 0 : -1);
  (void)engine.prefs().Save();
  tutorialKillVisible = active;
  Show(tutorialKillPanel, active);
  if (!active) {
    engine.time().timeScale = 1.0f;
    engine.time().fixedDeltaTime = kDefaultPhysicsStep;
  }
}

}  // namespace game
