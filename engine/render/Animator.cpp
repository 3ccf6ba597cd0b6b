/*
 * Applies named float parameters to local transforms. Each LateUpdate passes the frame's delta
 * time to Apply, which clamps a binding's parameter, smooths it and writes the rest pose plus an
 * offset to the target. The rest pose is captured when the target is first found, and later writes
 * start from it, so offsets do not pile up from frame to frame.
 */
#include "engine/render/Animator.h"

#include "engine/core/Engine.h"

namespace rk {

// A clone keeps the parameters, the bindings and their rest poses (a clone of a leaning
// driver must not take the lean as its rest), but finds its own targets.
Animator::Animator(const Animator& o) : Component(o), bindings(o.bindings), params_(o.params_), runtime_(o.runtime_) {
  for (Runtime& r : runtime_) r.target = nullptr;
}

float Animator::GetFloat(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 0.0f : it->second;
}

void Animator::Apply(float seconds) {
  if (runtime_.size() != bindings.size()) runtime_.assign(bindings.size(), Runtime{});
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const Binding& b = bindings[i];
    Runtime& r = runtime_[i];
    if (!r.target) {
      Transform* t = b.target.empty() ? &transform() : transform().Find(b.target);
      // A child that is not found skips its binding for this call; the lookup is tried again on
      // the next one.
      if (!t) continue;
      r.target = Ref<GameObject>(t->gameObject());
      if (!r.hasRest) {
        r.restPosition = t->localPosition();
        r.restRotation = t->localRotation();
        r.restScale = t->localScale();
        // Starting at the clamped parameter keeps the first frame from easing in from 0.
        r.value = Clamp(GetFloat(b.parameter), b.minValue, b.maxValue);
        r.hasRest = true;
      }
    }
    const float target = Clamp(GetFloat(b.parameter), b.minValue, b.maxValue);
    // With smoothing 5 and a step of 0.02 seconds, the value covers a tenth of the remaining
    // distance: from 0 towards 1 it reaches 0.1.
    r.value = b.smoothing > 0.0f ? Lerp(r.value, target, b.smoothing * seconds) : target;
    Transform& t = r.target->transform();
    switch (b.channel) {
      case Channel::LocalRotation:
        t.SetLocalRotation(r.restRotation * Euler(b.perUnit * r.value));
        break;
      case Channel::LocalPosition:
        t.SetLocalPosition(r.restPosition + b.perUnit * r.value);
        break;
      case Channel::LocalScale:
        t.SetLocalScale(r.restScale + b.perUnit * r.value);
        break;
    }
  }
}

void Animator::LateUpdate() { Apply(gameObject().engine().time().deltaTime); }

}  // namespace rk
