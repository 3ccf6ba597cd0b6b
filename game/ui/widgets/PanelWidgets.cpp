/*
 * Defines a panel widget registration that leaves the table unchanged.
 */
#include "game/ui/WidgetTypes.h"

namespace game {

void RegisterPanelWidgets(rk::UiWidgetTypes&) {}

}  // namespace game
