/*
 * Keeps an object's active state and passes changes on to its components and children. The
 * effective state combines the object's own flag with its parent's and is cached; a change clears
 * the cache down the tree, then wakes or disables components if the result flipped. Templates stop
 * after the clearing.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace rk {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::WorkOutActive() const {
  const Transform* parent = transform_.parent();
  activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy());
  activeCached_ = true;
  return activeInHierarchy_;
}

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  transform_.TellWatchers();
}

void GameObject::InvalidateActiveCache() {
  engine_->NoteActivity();
  // Working out an enabled child caches its parent too. A switched-off child may be cached alone,
  // but stays false whatever its ancestors do.
  if (!activeCached_) return;  // its descendants are not cached either
  activeCached_ = false;
  for (Transform* child : transform_.children()) child->gameObject().InvalidateActiveCache();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the flag changes, or there would be nothing to compare with.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  OnHierarchyActivationMayHaveChanged(was);
}

void GameObject::OnHierarchyActivationMayHaveChanged(bool wasActiveInHierarchy) {
  InvalidateActiveCache();  // the object's own flag or its parent changed
  if (isTemplate_) return;
  const bool now = activeInHierarchy();
  if (now != wasActiveInHierarchy) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
  // Index loops: hooks may add components or children while we walk.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.pendingDestroy_) continue;
    if (nowActive) {
      engine_->WakeComponent(c);
    } else {
      if (c.enabledCalled_) {
        // Cleared before the hook runs, so a nested deactivation does not call OnDisable twice.
        c.enabledCalled_ = false;
        c.OnDisable();
      }
      engine_->StopRoutinesOf(c);
    }
  }
  const auto children = transform_.children();
  for (Transform* child : children) {
    // A child switched off by its own flag is skipped with its whole subtree: its effective state
    // did not change.
    GameObject& go = child->gameObject();
    if (go.activeSelf_ && go.activeInHierarchy() == nowActive) go.PropagateActivation(nowActive);
  }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  if (!isTemplate_) {
    engine_->RegisterComponent(c);
    if (activeInHierarchy()) engine_->WakeComponent(c);
  }
}

int GameObject::RootSiblingIndex() const { return 0; }

}  // namespace rk
