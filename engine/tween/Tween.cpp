/*
 * Builds tween states and hands them to the current engine's TweenSystem, which owns them. The
 * factories fill a state with closures that read the start value and write the target, and return
 * a handle holding only a weak pointer. The chained setters reach the state through Live(), so
 * they do nothing once the tween has ended or been killed. The static Kill, Complete and CountOf
 * go by target key instead and need no handle.
 */
#include "engine/tween/Tween.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"

namespace rk {
namespace {

TweenSystem& System() { return TweenSystem::Of(Engine::Get()); }

// Fields not set here keep the defaults of TweenState: OutQuad, scaled time, one loop. Closures
// are added by the caller before Start().
std::shared_ptr<detail::TweenState> NewState(TweenTarget target, float duration) {
  auto s = std::make_shared<detail::TweenState>();
  s->target = target;
  s->duration = duration;
  return s;
}

/// A Vec3 property of a transform tweened from its value at the start to `to`.
Tween TransformVec3(Transform& t, const Vec3& to, float duration, Vec3 (*get)(const Transform&),
                    void (*set)(Transform&, const Vec3&)) {
  auto s = NewState(TweenTarget::Of(t), duration);
  // Shared storage, because begin fills it after this function has returned and apply reads it on
  // later updates.
  auto from = std::make_shared<Vec3>(0.0f);
  // The closures hold a plain reference to the transform; the target key given to NewState is what
  // gets the tween dropped when the transform is destroyed.
  s->begin = [&t, from, get] { *from = get(t); };
  // Progress isn't clamped, so an overshooting ease goes past the end: from 2 to 4 with e = 1.1
  // writes 4.2.
  s->apply = [&t, from, to, set](float e) { set(t, *from + (to - *from) * e); };
  return Tween::Start(std::move(s));
}

}  // namespace

Tween Tween::Start(std::shared_ptr<detail::TweenState> state) {
  // Taken before the move below, which leaves `state` empty.
  std::weak_ptr<detail::TweenState> weak = state;
  System().Add(std::move(state));
  return Tween(std::move(weak));
}

Tween Tween::Scale(Transform& transform, float to, float duration) {
  return Scale(transform, Vec3(to), duration);
}

Tween Tween::Scale(Transform& transform, const Vec3& to, float duration) {
  return TransformVec3(
      transform, to, duration, [](const Transform& t) { return t.localScale(); },
      [](Transform& t, const Vec3& v) { t.SetLocalScale(v); });
}

Tween Tween::Move(Transform& transform, const Vec3& to, float duration) {
  return TransformVec3(
      transform, to, duration, [](const Transform& t) { return t.position(); },
      [](Transform& t, const Vec3& v) { t.SetPosition(v); });
}

Tween Tween::LocalMove(Transform& transform, const Vec3& to, float duration) {
  return TransformVec3(
      transform, to, duration, [](const Transform& t) { return t.localPosition(); },
      [](Transform& t, const Vec3& v) { t.SetLocalPosition(v); });
}

Tween Tween::RotateForever(Transform& transform, const Vec3& axis, float degreesPerSecond, Space space) {
  auto s = NewState(TweenTarget::Of(transform), 0.0f);
  // With no end to jump to, Kill(true) just stops this tween.
  s->endless = true;
  s->loops = -1;
  s->ease = Ease::Linear;
  // Adds a small turn per update instead of writing an absolute rotation: 90 degrees per second
  // with dt = 0.02 turns 1.8 degrees.
  s->tick = [&transform, axis, degreesPerSecond, space](float dt) {
    transform.Rotate(axis, degreesPerSecond * dt, space);
  };
  return Start(std::move(s));
}

Tween Tween::DelayedCall(float seconds, std::function<void()> fn, bool unscaled) {
  // The wait is the duration, not the delay, and with no apply set the tween writes nothing while
  // it runs.
  auto s = NewState(TweenTarget{}, seconds);
  s->unscaled = unscaled;
  s->ease = Ease::Linear;
  s->onComplete = std::move(fn);
  return Start(std::move(s));
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter) {
  auto s = NewState(TweenTarget{}, duration);
  // The start value is fixed when the tween is made, whereas Float() reads it when the tween
  // begins.
  s->apply = [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(from + (to - from) * e);
  };
  return Start(std::move(s));
}

Tween Tween::Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                   float duration) {
  auto s = NewState(TweenTarget::Of(target), duration);
  auto from = std::make_shared<float>(0.0f);
  // Neither `get` nor `set` is checked before the call, so both must hold a function.
  s->begin = [from, get = std::move(get)] { *from = get(); };
  s->apply = [from, to, set = std::move(set)](float e) { set(*from + (to - *from) * e); };
  return Start(std::move(s));
}

// A killed state can outlive its kill until its owner lets go, hence the test of `dead` besides
// the lock. Use the pointer at once and don't store it: the local shared_ptr ends with this call.
detail::TweenState* Tween::Live() const {
  auto s = state_.lock();
  return s && !s->dead ? s.get() : nullptr;  // the system keeps it alive while it runs
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* s = Live()) s->delay = seconds;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* s = Live()) s->ease = ease;
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* s = Live()) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* s = Live()) {
    s->loops = loops;
    s->loopType = type;
    // A tween with a tick stays endless whatever count is asked; for others a later non-negative
    // count makes them finite again.
    s->endless = loops < 0 || static_cast<bool>(s->tick);
  }
  return *this;
}

// Replaces any earlier callback; on a DelayedCall that is the delayed function itself.
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* s = Live()) s->onComplete = std::move(fn);
  return *this;
}

// Changes only the key; the closures go on writing to whatever they captured.
Tween& Tween::SetTarget(Object& object) {
  if (auto* s = Live()) s->target = TweenTarget::Of(object);
  return *this;
}

Tween& Tween::SetTarget(Transform& transform) {
  if (auto* s = Live()) s->target = TweenTarget::Of(transform);
  return *this;
}

// Stopping only marks the state dead, after which handles read as inactive. Endless tweens take
// this branch even when `complete` is asked.
void Tween::Kill(bool complete) {
  if (auto* s = Live()) {
    if (complete && !s->endless)
      TweenSystem::CompleteState(*s, true);
    else
      s->dead = true;
  }
}

void Tween::Complete(bool withCallbacks) {
  if (auto* s = Live()) TweenSystem::CompleteState(*s, withCallbacks);
}

bool Tween::IsActive() const { return Live() != nullptr; }

// Tweens from Value() and DelayedCall() start with an empty target, so they need SetTarget()
// before a lookup by object or transform can match them.
int Tween::Kill(const Object& target, bool complete) { return System().Kill(TweenTarget::Of(target), complete); }
int Tween::Kill(const Transform& target, bool complete) {
  return System().Kill(TweenTarget::Of(target), complete);
}
int Tween::Complete(const Object& target, bool withCallbacks) {
  return System().Complete(TweenTarget::Of(target), withCallbacks);
}
int Tween::Complete(const Transform& target, bool withCallbacks) {
  return System().Complete(TweenTarget::Of(target), withCallbacks);
}
int Tween::CountOf(const Object& target) { return System().CountOf(TweenTarget::Of(target)); }
int Tween::CountOf(const Transform& target) { return System().CountOf(TweenTarget::Of(target)); }

}  // namespace rk
