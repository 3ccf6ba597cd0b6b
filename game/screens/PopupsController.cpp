/*
 * Slows the race for two of its tutorials, records their dismissal in the preferences and shades
 * the race behind the unlock popup. Two tables name the elements, and Require, Bind and Visit all
 * go through them, so an entry added there reaches all three. A slowing tutorial lowers the time
 * scale and the physics step together, and its closing has to set both back. The unlock popup is
 * only watched: Update copies its fade to the shade.
 */
#include "game/screens/PopupsController.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ScreenTable.h"

namespace game {

namespace {

using P = PopupsController;

constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;
constexpr const char* kTutorialGliderKey = "tutorialGlider";

}  // namespace

const ScreenTable<P>& PopupsController::TutorialsTable() {
  static const auto table = ScreenTable<P>()
      .Bind("controlsTutorial", &P::controlsTutorial)
      // The kill tutorial's panel is its own control: a tap anywhere on it closes it.
      .Bind("tutorialKillPanel", &P::tutorialKillPanel, rk::UiPart::Button)
      .OnClick("tutorialKillPanel", &P::CloseKillTutorial)
      .Bind("tutorialGlidingPanel", &P::tutorialGlidingPanel);
  return table;
}

const ScreenTable<P>& PopupsController::UnlockTable() {
  static const auto table = ScreenTable<P>().Optional("unlockPopup", &P::unlockPopup_).Optional("unlockShade", &P::unlockShade_);
  return table;
}

void PopupsController::Require(const rk::UiScreen& tutorials, const rk::UiScreen& unlock, const rk::UiScreen& notice) {
  TutorialsTable().Require(tutorials);
  UnlockTable().Require(unlock);
  // No field of this class holds the notice, so a temporary table only checks it.
  ScreenTable<P>().Require("saveNotice", rk::UiPart::Group, "SaveNotice").Require(notice);
}

void PopupsController::Bind(const rk::UiLayout& tutorials, const rk::UiLayout& unlock) {
  TutorialsTable().BindAll(*this, tutorials);
  UnlockTable().BindAll(*this, unlock);
}

void PopupsController::Visit(rk::FieldVisitor& v) {
  TutorialsTable().Visit(*this, v);
  UnlockTable().Visit(*this, v);
}

void PopupsController::Update() {
  // The results carry their own shade; the unlock popup's follows the popup's fade.
  if (!unlockShade_ || !unlockPopup_) return;
  const rk::GameObject& popup = unlockPopup_->gameObject();
  // An inactive popup counts as fully faded whatever its groups say, so the shade cannot outlast
  // it.
  const float alpha = popup.activeInHierarchy() ? rk::CanvasGroup::EffectiveAlpha(popup) : 0.0f;
  rk::GameObject& shade = unlockShade_->gameObject();
  shade.SetActive(alpha > 0.0f);
  if (auto* group = shade.GetComponent<rk::CanvasGroup>()) group->alpha = alpha;
}

bool PopupsController::UnlockShowing() const {
  if (!unlockPopup_) return false;
  const rk::GameObject& popup = unlockPopup_->gameObject();
  return popup.activeInHierarchy() && rk::CanvasGroup::EffectiveAlpha(popup) > 0.0f;
}

void PopupsController::ToggleTutorial(bool active) { Show(controlsTutorial, active); }

rk::Routine PopupsController::TutorialGliding() {
  rk::Engine& engine = gameObject().engine();
  // Kept so that the end restores the speed found here, which need not be 1.
  const float found = engine.time().timeScale;
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
  Show(tutorialGlidingPanel, true);
  // The panel asks the player to press and hold: a finger that is already down (the player was
  // steering when the kart left the ramp) counts, so the race does not stay slowed until it lifts.
  bool pressed = false;
  while (true) {
    // Input is read before the wait, so even a finger already down leaves the panel up until the
    // next frame.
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

void PopupsController::CheckKillTutorial() {
  rk::Engine& engine = gameObject().engine();
  // A missing key reads as 0 and opens the panel; the -1 stored on closing keeps it shut.
  if (engine.prefs().GetInt("tutorialKill", 0) != 0) return;
  tutorialKillVisible = true;
  Show(tutorialKillPanel, true);
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
}

void PopupsController::ToggleKillTutorial(bool active) {
  rk::Engine& engine = gameObject().engine();
  // Opening stores 0, which lets CheckKillTutorial show the panel again later.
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
