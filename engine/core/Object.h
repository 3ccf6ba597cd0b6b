#pragma once
/// Base of every engine-managed object, and generation-checked weak references to them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <vector>

namespace rk {

/// Names a registry slot; the generation changes each time the slot is reused.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 never names a live object
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object;
class FieldVisitor;

/// Slot table behind every weak reference. One per process; everything runs on the main thread.
class ObjectRegistry {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  /// Inline: every weak reference read goes through here, many times a frame.
  [[nodiscard]] static Object* Lookup(ObjectId id) {
    const std::vector<Slot>& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  [[nodiscard]] static std::size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  ///< advanced every time the slot is freed
  };
  static std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty so a zero id never resolves
    return slots;
  }
  static std::vector<std::uint32_t>& FreeList();
};

/// Anything a weak reference can point at: game objects and components.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&);             // a copy is a new object with a new id
  Object& operator=(const Object&);  // keeps this object's id
  [[nodiscard]] ObjectId id() const { return id_; }
  /// How messages and the inspector name it: a game object by its name in quotes, a component by
  /// its type on its object ("Cart on 'Kart'").
  [[nodiscard]] virtual std::string DisplayName() const = 0;

 private:
  ObjectId id_;
};

/// Maps objects of a template tree to their clones, so references inside the tree can be remapped.
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { map_[original] = clone; }
  [[nodiscard]] Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

namespace detail {
/// Where the references copied while it is set live: the engine sets one around copying a
/// component for a clone when it audits clones (Engine::AuditClones), so that a reference the
/// component's description leaves out is still found. Main thread only.
struct CopiedReferences {
  std::vector<ObjectId*> ids;
  void Forget(const ObjectId* id) { std::erase(ids, id); }
};
inline CopiedReferences* copiedReferences = nullptr;
}  // namespace detail

/// A weak reference that reads as empty once its target is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
  Ref(T& target) : Ref(&target) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  Ref(const Ref& other) : id_(other.id_) {
    if (detail::copiedReferences) [[unlikely]]
      detail::copiedReferences->ids.push_back(&id_);
  }
  Ref& operator=(const Ref&) = default;
  ~Ref() {
    if (detail::copiedReferences) [[unlikely]]
      detail::copiedReferences->Forget(&id_);
  }

  [[nodiscard]] T* Get() const { return static_cast<T*>(ObjectRegistry::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  [[nodiscard]] bool Alive() const { return Get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  /// Points the reference at the clone of its target when the target was part of a cloned tree.
  void Remap(const CloneMap& map) {
    if (T* target = Get()) {
      if (Object* clone = map.Find(target)) id_ = clone->id();
    }
  }
  [[nodiscard]] ObjectId id() const { return id_; }

 private:
  friend class FieldVisitor;
  ObjectId id_;
};

}  // namespace rk
