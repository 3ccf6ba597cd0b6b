#pragma once
// The one way the game asks for haptic feedback: nothing happens while haptics are switched off.
#include "engine/sdk/Haptics.h"

namespace game {

void PlayHaptic(rk::HapticKind kind);

}  // namespace game
