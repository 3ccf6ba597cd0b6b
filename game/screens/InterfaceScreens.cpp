/*
 * Loads the interface's six screen files from one directory, all with the same widget types, and
 * runs the element checks on them before the set is returned.
 */
#include "game/screens/ScreenChecks.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/WidgetTypes.h"

namespace game {

InterfaceScreens InterfaceScreens::Load(const std::filesystem::path& dir) {
  const rk::UiWidgetTypes& widgets = GameWidgetTypes();
  InterfaceScreens s;
  s.preGame = rk::UiScreen::Load(dir, "ui/pregame.json", widgets);
  s.hud = rk::UiScreen::Load(dir, "ui/hud.json", widgets);
  s.results = rk::UiScreen::Load(dir, "ui/results.json", widgets);
  s.tutorials = rk::UiScreen::Load(dir, "ui/tutorials.json", widgets);
  s.unlock = rk::UiScreen::Load(dir, "ui/unlock.json", widgets);
  s.notice = rk::UiScreen::Load(dir, "ui/notice.json", widgets);
  // Checked by name right after its load; the checks that follow take the whole set, so they come
  // after the last file.
  s.notice.Require("saveNotice", rk::UiPart::Group, "SaveNotice");
  RequireFlowElements(s);
  RequireHudElements(s);
  RequireShopElements(s);
  RequireResultsElements(s);
  return s;
}

}  // namespace game
