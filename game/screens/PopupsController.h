#pragma once
// What pops up over the other screens: the three tutorials (assets/ui/tutorials.json), the
// shade behind the unlock popup (assets/ui/unlock.json; the popup runs itself) and the notice
// that progress cannot be saved (assets/ui/notice.json, which runs itself too).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiLayout.h"
#include "game/screens/ScreenRefs.h"

namespace game {

template <typename C>
class ScreenTable;

class PopupsController : public rk::Component, public ScreenRefs {
  RK_COMPONENT(PopupsController)
 public:
  Rect controlsTutorial;
  Rect tutorialKillPanel;
  float tutorialGlidingTimeScale = 0.25f;  ///< time scale while a tutorial is open, 0 < value <= 1
  Rect tutorialGlidingPanel;
  bool tutorialKillVisible = false;  ///< the kill tutorial panel is open

  /// Checks the files at start-up; throws rk::DataError naming the file and the element.
  static void Require(const rk::UiScreen& tutorials, const rk::UiScreen& unlock, const rk::UiScreen& notice);
  void Bind(const rk::UiLayout& tutorials, const rk::UiLayout& unlock);

  void ToggleTutorial(bool active);
  /// Opens the kill tutorial at the first kill while "tutorialKill" is 0: time slows.
  void CheckKillTutorial();
  /// Opens or closes the kill tutorial and records the choice; closing restores normal time.
  void ToggleKillTutorial(bool active);
  rk::Routine TutorialGliding();
  /// The unlock popup shows (it covers the race).
  [[nodiscard]] bool UnlockShowing() const;

  void Update() override;  ///< the unlock popup's shade follows the popup's fade
  void Visit(rk::FieldVisitor& v) override;

 private:
  static const ScreenTable<PopupsController>& TutorialsTable();
  static const ScreenTable<PopupsController>& UnlockTable();
  Rect unlockPopup_;
  Rect unlockShade_;
  void CloseKillTutorial() { ToggleKillTutorial(false); }
};

}  // namespace game
