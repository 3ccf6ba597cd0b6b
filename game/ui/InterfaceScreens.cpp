/*
 * Loads the five screen layouts of the race from JSON files under one folder. The four Require
 * functions take the whole set, so they run after the last load and before the set is handed to
 * the caller.
 */
#include "game/ui/ScreenChecks.h"
#include "game/ui/UserInterfaceController.h"
#include "game/ui/WidgetTypes.h"

namespace game {

InterfaceScreens InterfaceScreens::Load(const std::filesystem::path& dir) {
  const rk::UiWidgetTypes& widgets = GameWidgetTypes();
  InterfaceScreens s;
  s.preGame = rk::UiScreenSpec::Load(dir, "ui/pregame.json", widgets);
  s.hud = rk::UiScreenSpec::Load(dir, "ui/hud.json", widgets);
  s.results = rk::UiScreenSpec::Load(dir, "ui/results.json", widgets);
  s.tutorials = rk::UiScreenSpec::Load(dir, "ui/tutorials.json", widgets);
  s.unlock = rk::UiScreenSpec::Load(dir, "ui/unlock.json", widgets);
  RequireFlowElements(s);
  RequireHudElements(s);
  RequireShopElements(s);
  RequireResultsElements(s);
  return s;
}

}  // namespace game
