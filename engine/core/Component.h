#pragma once
/// Behaviour attached to a game object, called by the engine at each phase of the frame.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace rk {

class GameObject;
class Transform;
class Engine;
class Collider;   // engine/physics
struct Collision; // engine/physics

/// The frame hooks a component class overrides; the engine only visits a component in the phases
/// its class takes part in. Computed per class by RK_COMPONENT.
enum class Hook : unsigned {
  None = 0,
  FixedUpdate = 1u << 0,
  Update = 1u << 1,
  LateUpdate = 1u << 2,
  Contacts = 1u << 3,  ///< any of the collision or trigger hooks
  CollisionStay = 1u << 4,  ///< OnCollisionStay (told every step while touching)
  TriggerStay = 1u << 5,    ///< OnTriggerStay
};
[[nodiscard]] constexpr Hook operator|(Hook a, Hook b) { return Hook(unsigned(a) | unsigned(b)); }
[[nodiscard]] constexpr bool Has(Hook set, Hook h) { return (unsigned(set) & unsigned(h)) != 0; }

class Component : public Object {
 public:
  ~Component() override;  ///< ends the component's subscriptions

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] bool enabled() const { return enabled_; }
  /// Enabling or disabling calls OnEnable / OnDisable while the object is active.
  void SetEnabled(bool on);
  /// Enabled and on an object that is active in the hierarchy.
  [[nodiscard]] bool isActiveAndEnabled() const;

  // Lifecycle hooks, in the order the engine calls them.
  virtual void Awake() {}        ///< once, when first active after creation or cloning
  virtual void OnEnable() {}
  virtual void Start() {}        ///< once, in the start phase before its first update
  virtual void FixedUpdate() {}  ///< each physics step, before the world steps
  virtual void Update() {}
  virtual void LateUpdate() {}   ///< after every update and routine of the frame
  virtual void OnDisable() {}
  virtual void OnDestroy() {}    ///< when the object (or the component) is destroyed, if it woke

  // Contacts of colliders on this object (see engine/physics).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  /// Whether this component wants to be told of stays (of trigger contacts or of the others): the
  /// physics world leaves out the stays of contacts nobody on either side hears. By default,
  /// whether the class overrides the stay hook; a relay says whether anyone listens to it.
  [[nodiscard]] virtual bool HearsStays(bool trigger) const {
    return Has(Hooks(), trigger ? Hook::TriggerStay : Hook::CollisionStay);
  }

  /// Starts a routine owned by this component; its first step runs before this returns.
  RoutineHandle StartRoutine(Routine routine);
  /// Stops one of this component's own routines; a handle of another component's does nothing.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  /// Whether the handle names a routine of this component that has not finished.
  [[nodiscard]] bool RoutineRunning(RoutineHandle handle) const;

  /// Lists the component's reference fields, routine handles and callback lists, once; cloning
  /// remaps through it. Override when holding any (call the base class's first).
  virtual void Visit(FieldVisitor&) {}

  /// Copy of this component for a cloned object; see RK_COMPONENT.
  [[nodiscard]] virtual std::unique_ptr<Component> CloneComponent() const = 0;
  [[nodiscard]] virtual const char* TypeName() const = 0;
  [[nodiscard]] std::string DisplayName() const override;
  /// Identifies the concrete class (one address per class); see ComponentCast.
  [[nodiscard]] virtual const void* TypeKey() const = 0;
  /// The frame hooks the concrete class overrides; see RK_COMPONENT.
  [[nodiscard]] virtual Hook Hooks() const = 0;

 protected:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class GameObject;
  friend class Engine;
  friend void detail::EndWithSubscriber(Component&, std::weak_ptr<CallbackListCore>, CallbackId);
  /// Subscriptions that end with this component: removed from their lists when it goes.
  struct Subscription {
    std::weak_ptr<CallbackListCore> list;
    CallbackId id;
  };
  std::vector<Subscription> subscriptions_;
  /// Removes this component's subscriptions from the lists that still exist.
  void EndSubscriptions();
  GameObject* owner_ = nullptr;  ///< not owning: the object owns its components
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;    ///< OnEnable ran without a matching OnDisable yet
  bool pendingDestroy_ = false;
  std::size_t listIndex_ = static_cast<std::size_t>(-1);  ///< slot in the engine's creation-order list
  std::size_t phaseIndex_[3] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                static_cast<std::size_t>(-1)};  ///< slots in the per-phase lists
};

namespace detail {
/// The hooks a class overrides: a hook it does not override keeps the base class's member type.
template <typename Hook>
inline constexpr bool kOverridden = !(std::is_same_v<Hook, void (Component::*)(const Collision&)> ||
                                      std::is_same_v<Hook, void (Component::*)(Collider&)>);

template <typename Fixed, typename Upd, typename Late, typename CollisionEnter, typename CollisionStay,
          typename CollisionExit, typename TriggerEnter, typename TriggerStay, typename TriggerExit>
[[nodiscard]] constexpr Hook HookSet() {
  Hook h = Hook::None;
  if (!std::is_same_v<Fixed, void (Component::*)()>) h = h | Hook::FixedUpdate;
  if (!std::is_same_v<Upd, void (Component::*)()>) h = h | Hook::Update;
  if (!std::is_same_v<Late, void (Component::*)()>) h = h | Hook::LateUpdate;
  constexpr bool anyContact = kOverridden<CollisionEnter> || kOverridden<CollisionStay> || kOverridden<CollisionExit> ||
                              kOverridden<TriggerEnter> || kOverridden<TriggerStay> || kOverridden<TriggerExit>;
  if (anyContact) h = h | Hook::Contacts;
  if (kOverridden<CollisionStay>) h = h | Hook::CollisionStay;
  if (kOverridden<TriggerStay>) h = h | Hook::TriggerStay;
  return h;
}
}  // namespace detail

/// One address per type, used as a cheap type identity.
template <typename T>
inline constexpr char kTypeTag = 0;

/// `component` as a T, or null: the language's checked cast, remembered per concrete class so that
/// looking components up by type costs a pointer comparison instead of a walk of the class
/// hierarchy with string compares on every call.
template <typename T>
[[nodiscard]] T* ComponentCast(Component* component) {
  if (!component) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>) {
    struct Entry {
      const void* key;
      bool isA;
    };
    static std::vector<Entry> known;  // main thread only, like the rest of the engine
    const void* key = component->TypeKey();
    for (const Entry& e : known)
      if (e.key == key) return e.isA ? static_cast<T*>(component) : nullptr;
    const bool isA = dynamic_cast<T*>(component) != nullptr;
    known.push_back({key, isA});
    return isA ? static_cast<T*>(component) : nullptr;
  } else {
    return dynamic_cast<T*>(component);  // an interface some components implement
  }
}

}  // namespace rk

/// Adds the clone, type-name and hook-set overrides to a component class (copy-constructs the
/// component).
#define RK_COMPONENT(Type)                                                                             \
 public:                                                                                               \
  [[nodiscard]] std::unique_ptr<::rk::Component> CloneComponent() const override {                      \
    return std::make_unique<Type>(*this);                                                              \
  }                                                                                                    \
  [[nodiscard]] const char* TypeName() const override { return #Type; }                                \
  [[nodiscard]] const void* TypeKey() const override { return &::rk::kTypeTag<Type>; }                 \
  [[nodiscard]] ::rk::Hook Hooks() const override {                                                    \
    return ::rk::detail::HookSet<decltype(&Type::FixedUpdate), decltype(&Type::Update),                \
                                 decltype(&Type::LateUpdate), decltype(&Type::OnCollisionEnter),       \
                                 decltype(&Type::OnCollisionStay), decltype(&Type::OnCollisionExit),   \
                                 decltype(&Type::OnTriggerEnter), decltype(&Type::OnTriggerStay),      \
                                 decltype(&Type::OnTriggerExit)>();                                    \
  }
