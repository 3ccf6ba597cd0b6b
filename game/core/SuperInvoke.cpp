/*
 * Wraps a callback in a coroutine that waits and then calls it, started on the owning component.
 */
#include "game/core/SuperInvoke.h"

namespace game {

rk::Routine WaitAndDo(float time, std::function<void()> action) {
  co_await rk::WaitSeconds{time};
  if (action) action();
}

rk::RoutineHandle SuperInvoke(rk::Component& owner, std::function<void()> action, float delay) {
  return owner.StartRoutine(WaitAndDo(delay, std::move(action)));
}

}  // namespace game
