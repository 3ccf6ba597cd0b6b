#pragma once
/// One list of a component's reference fields, routine handles and callback lists.
///
/// A component that holds any overrides Component::Visit and names each field once:
///
///   void Visit(rk::FieldVisitor& v) override {
///     Base::Visit(v);
///     v(rigidbody, wheels, activeBoost, onLanded);  // Refs, vectors of them, handles, lists
///   }
///
/// Cloning walks it to point references into the cloned tree at the clones, to start the clone
/// with no routines, and to rebind a cloned list's bindings to the cloned subscribers.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace rk {

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  template <typename... Fields>
  void operator()(Fields&... fields) {
    (Field(fields), ...);
  }

 protected:
  /// The target of one Ref field.
  virtual void OnReference(ObjectId& target) = 0;
  virtual void OnRoutine(RoutineHandle& handle) = 0;
  /// One binding of a callback list: its subscriber, and the list entry it names.
  virtual void OnBinding(ObjectId& subscriber, const std::weak_ptr<CallbackListCore>& list, CallbackId id) = 0;

 private:
  template <typename T>
  void Field(Ref<T>& ref) {
    OnReference(ref.id_);
  }
  template <typename T>
  void Field(std::vector<T>& items) {
    for (T& item : items) Field(item);
  }
  template <typename T, std::size_t N>
  void Field(std::array<T, N>& items) {
    for (T& item : items) Field(item);
  }
  void Field(RoutineHandle& handle) { OnRoutine(handle); }
  /// A plain struct that lists its own fields.
  template <typename T>
    requires requires(T& t, FieldVisitor& v) { t.Visit(v); }
  void Field(T& item) {
    item.Visit(*this);
  }
  template <typename... A>
  void Field(CallbackList<A...>& list) {
    list.ForEachBinding([this](ObjectId& subscriber, const std::weak_ptr<CallbackListCore>& core, CallbackId id) {
      OnBinding(subscriber, core, id);
    });
  }
};

}  // namespace rk
