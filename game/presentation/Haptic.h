#pragma once
// The one way the game asks for haptic feedback: nothing happens while haptics are switched off.
#include "engine/sdk/Haptics.h"

namespace rk {
class Component;
}

namespace game {

void PlayHaptic(const rk::Component& by, rk::HapticKind kind);

}  // namespace game
