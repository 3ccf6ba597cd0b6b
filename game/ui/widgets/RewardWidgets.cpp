/*
 * Defines a reward widget registration that leaves the table unchanged.
 */
#include "game/ui/WidgetTypes.h"

namespace game {

void RegisterRewardWidgets(rk::UiWidgetTypes&) {}

}  // namespace game
