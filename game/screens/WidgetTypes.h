#pragma once
// The game's widgets that a screen file may put on an element ("widgets": [{"type": ...}]),
// each with the fields it reads from the file.
#include "engine/ui/UiLayout.h"

namespace game {

/// Every widget type the screens may name. Built once.
[[nodiscard]] const rk::UiWidgetTypes& GameWidgetTypes();

/// The reward animations: flying coins and text pop-ups (game/screens/widgets/RewardWidgets.cpp).
void RegisterRewardWidgets(rk::UiWidgetTypes& types);
/// Panels, pulses, tabs, pressable faces, hints and the shop's and unlock popup's components
/// (game/screens/widgets/PanelWidgets.cpp).
void RegisterPanelWidgets(rk::UiWidgetTypes& types);

}  // namespace game
