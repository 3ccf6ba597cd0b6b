/*
 * Fills one shared widget table on the first call and returns it thereafter.
 */
#include "game/screens/WidgetTypes.h"

namespace game {

const rk::UiWidgetTypes& GameWidgetTypes() {
  static const rk::UiWidgetTypes types = [] {
    rk::UiWidgetTypes t;
    RegisterRewardWidgets(t);
    RegisterPanelWidgets(t);
    return t;
  }();
  return types;
}

}  // namespace game
