/*
 * Turns components on and off, passes their routines to the engine and ends their callback
 * subscriptions. EndWithSubscriber records each list a component joins; the destructor later walks
 * those records, so no list keeps a handler of a destroyed component.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace rk {

std::string Component::DisplayName() const { return std::string(TypeName()) + " on " + gameObject().DisplayName(); }

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->engine_->NoteActivity();
  if (on && owner_) owner_->engine().NoteStartable();
  // The flag is already stored by now, but the hooks run only for a woken component on an active
  // object that is no template.
  if (!owner_ || owner_->isTemplate() || !owner_->activeInHierarchy() || !awoken_) return;
  // enabledCalled_ changes before the hook runs, so a SetEnabled call inside the hook still pairs
  // OnEnable with OnDisable.
  if (on && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return owner_->engine().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { owner_->engine().StopRoutine(*this, handle); }

void Component::StopAllRoutines() { owner_->engine().StopRoutinesOf(*this); }

bool Component::RoutineRunning(RoutineHandle handle) const { return owner_ && owner_->engine().RoutineRunning(*this, handle); }

Component::~Component() { EndSubscriptions(); }

void Component::EndSubscriptions() {
  // Lists are held weakly: one that died first fails to lock and is skipped.
  auto subs = std::move(subscriptions_);
  subscriptions_.clear();
  for (const Subscription& s : subs)
    if (auto list = s.list.lock()) list->Remove(s.id);
}

namespace detail {
void EndWithSubscriber(Component& subscriber, std::weak_ptr<CallbackListCore> list, CallbackId id) {
  subscriber.subscriptions_.push_back({std::move(list), id});
}
}  // namespace detail

}  // namespace rk
