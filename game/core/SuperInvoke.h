#pragma once
// Delayed actions owned by a component: dropped if the owner's object goes away first.
#include <functional>

#include "engine/core/Component.h"

namespace game {

/// One pending call: wait `time` seconds of game time, then run `action` (if any).
rk::Routine WaitAndDo(float time, std::function<void()> action);

/// Runs `action` after `delay` seconds of scaled game time, as a routine owned by `owner`.
/// Never runs the action during the call, not even with a delay of zero.
rk::RoutineHandle SuperInvoke(rk::Component& owner, std::function<void()> action, float delay);

}  // namespace game
