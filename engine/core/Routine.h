#pragma once
/// Stepped routines: C++20 coroutines that run across frames.
///
/// A routine runs synchronously until its first wait, so its first step happens inside the call
/// that starts it. It belongs to a component; stopping it, destroying the component's object or
/// deactivating that object drops it.
///
///   rk::Routine Blink(float period) {
///     while (true) { Toggle(); co_await rk::WaitSeconds{period}; }
///   }
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace rk {

enum class WaitKind {
  None,         ///< not waiting: runs on
  NextFrame,    ///< resumes in the routine phase of the next frame
  GameSeconds,  ///< seconds of scaled game time
  RealSeconds,  ///< seconds of unscaled time
  PhysicsStep,  ///< resumes after the next physics step
  Until,        ///< resumes in the first routine phase in which the predicate holds
  Routine,      ///< resumes once another routine has finished
};

/// Identifies a started routine; a default handle names none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

/// What a suspended routine waits for.
struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;                 ///< wake time for the timed waits
  std::uint64_t sinceFrame = 0;       ///< frame in which the wait began
  std::uint64_t sincePhysicsStep = 0; ///< physics step count when the wait began
  std::function<bool()> predicate;
  RoutineHandle other;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  [[nodiscard]] bool Valid() const { return static_cast<bool>(handle_); }
  [[nodiscard]] bool Done() const { return !handle_ || handle_.done(); }
  /// Runs the routine until its next wait or its end.
  void Resume() {
    if (handle_ && !handle_.done()) {
      handle_.promise().wait = {};
      handle_.resume();
    }
  }
  [[nodiscard]] WaitState& wait() { return handle_.promise().wait; }
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

namespace detail {
/// Filled by the scheduler just before it resumes a routine, so waits can stamp their start.
struct WaitClock {
  double gameTime = 0.0;
  double realTime = 0.0;
  std::uint64_t frame = 0;
  std::uint64_t physicsSteps = 0;
};
WaitClock& CurrentWaitClock();

struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    const WaitClock& c = CurrentWaitClock();
    state.sinceFrame = c.frame;
    state.sincePhysicsStep = c.physicsSteps;
    h.promise().wait = std::move(state);
  }
  void await_resume() const noexcept {}
};

/// A wait of `seconds` on the clock `kind` names (game or real time), from now.
inline WaitAwaiter WaitFor(WaitKind kind, float seconds) {
  const WaitClock& c = CurrentWaitClock();
  WaitState s{kind};
  s.until = (kind == WaitKind::RealSeconds ? c.realTime : c.gameTime) + seconds;
  return {std::move(s)};
}
}  // namespace detail

/// Resumes in the next frame's routine phase.
struct NextFrame {
  detail::WaitAwaiter operator co_await() const { return {WaitState{WaitKind::NextFrame}}; }
};

/// Waits seconds of game time, which stretch when the time scale is below 1. Zero waits a frame.
struct WaitSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return detail::WaitFor(WaitKind::GameSeconds, seconds); }
};

/// Waits seconds of real (unscaled) time.
struct WaitRealSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return detail::WaitFor(WaitKind::RealSeconds, seconds); }
};

/// Resumes right after the next physics step.
struct NextPhysicsStep {
  detail::WaitAwaiter operator co_await() const { return {WaitState{WaitKind::PhysicsStep}}; }
};

/// Resumes in the first routine phase (from the next frame on) in which the predicate holds.
struct WaitUntil {
  std::function<bool()> predicate;
  detail::WaitAwaiter operator co_await() const {
    WaitState s{WaitKind::Until};
    s.predicate = predicate;
    return {std::move(s)};
  }
};

/// Resumes once the other routine has finished (or was dropped).
struct WaitRoutine {
  RoutineHandle other;
  detail::WaitAwaiter operator co_await() const {
    WaitState s{WaitKind::Routine};
    s.other = other;
    return {std::move(s)};
  }
};

}  // namespace rk
