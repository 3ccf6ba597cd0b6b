/*
 * Ends the process when an exception escapes a routine, and holds the one clock that waits stamp
 * from.
 */
#include "engine/core/Routine.h"

#include <cstdio>
#include <exception>

namespace rk {

void Routine::promise_type::unhandled_exception() noexcept {
  std::fputs("ramkart: a routine threw an exception\n", stderr);
  std::terminate();
}

namespace detail {
WaitClock& CurrentWaitClock() {
  static WaitClock clock;
  return clock;
}
}  // namespace detail

}  // namespace rk
