#pragma once
// The game's widgets that a screen file may put on an element ("widgets": [{"type": ...}]),
// each with the fields it reads from the file.
#include "engine/ui/UiLayout.h"

namespace game {

/// Every widget type the screens may name. Built once.
[[nodiscard]] const rk::UiWidgetTypes& GameWidgetTypes();

}  // namespace game
