#pragma once
/// A named object in the scene with a transform and a list of components.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace rk {

class Engine;

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  [[nodiscard]] std::string DisplayName() const override { return "'" + name + "'"; }
  /// 0..31, named in the engine's layer table.
  [[nodiscard]] int layer() const { return layer_; }
  /// Watchers of the transform (the physics world) are told, so colliders take the new layer.
  void SetLayer(int layer);

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }
  [[nodiscard]] Engine& engine() const { return *engine_; }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  /// Inline: the frame loop and the update hooks ask it of many objects each frame.
  [[nodiscard]] bool activeInHierarchy() const { return activeCached_ ? activeInHierarchy_ : WorkOutActive(); }
  void SetActive(bool active);
  [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }
  /// Template objects are prototypes: never updated, never found, only cloned.
  [[nodiscard]] bool isTemplate() const { return isTemplate_; }
  /// Waiting for destruction at the end of the frame.
  [[nodiscard]] bool isDestroying() const { return destroying_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <typename T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->pendingDestroy_) return t;
    return nullptr;
  }

  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->pendingDestroy_) out.push_back(t);
  }

  /// This object first, then its descendants depth first; inactive ones only when asked.
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.children())
      child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }

  /// This object first, then its ancestors.
  template <typename T>
  [[nodiscard]] T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  void Attach(std::unique_ptr<Component> component);
  /// Runs OnEnable/OnDisable and Awake for the subtree after an activation change.
  void OnHierarchyActivationMayHaveChanged(bool wasActiveInHierarchy);
  void PropagateActivation(bool nowActive);
  /// Forgets the cached active state of this object and its descendants (SetActive, reparenting,
  /// destroy). A cached object's ancestors are always cached, so the walk stops at uncached ones.
  void InvalidateActiveCache();
  /// Works out and caches activeInHierarchy_ (this object's flag and its parents').
  [[nodiscard]] bool WorkOutActive() const;
  [[nodiscard]] int RootSiblingIndex() const;

  Engine* engine_;
  int layer_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  mutable bool activeCached_ = false;  ///< activeInHierarchy_ is current
  mutable bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroying_ = false;
  bool keepAcrossLoads_ = false;
  bool freed_ = false;  ///< taken down; erased from the object store
  std::uint64_t creationIndex_ = 0;
};

}  // namespace rk
