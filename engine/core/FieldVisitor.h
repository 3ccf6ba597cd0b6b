#pragma once
/// One description of a component's fields: its references, routine handles and callback lists,
/// and the value fields a developer tunes, each named once with its range.
///
/// A component that holds any overrides Component::Visit:
///
///   void Visit(rk::FieldVisitor& v) override {
///     Base::Visit(v);
///     v(rigidbody, wheels, activeBoost, onLanded);  // Refs, vectors of them, handles, lists
///     v.Field("acceleration", acceleration, {0.0f, 200.0f});  // a tunable value and its range
///   }
///
/// Cloning walks it to point references into the cloned tree at the clones, to start the clone
/// with no routines, and to rebind a cloned list's bindings to the cloned subscribers; value
/// fields are copied with the component and mean nothing to it. The developer inspector walks
/// the same description to list and edit the values.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace rk {

/// The range a value field is edited in (an editor's bounds, not a check on loaded data).
/// Equal bounds mean none.
struct FieldRange {
  float min = 0.0f;
  float max = 0.0f;
  [[nodiscard]] bool bounded() const { return max > min; }
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  template <typename... Fields>
  void operator()(Fields&... fields) {
    (Field(fields), ...);
  }

  /// A named value field; visitors that only follow references ignore it.
  void Field(const char* name, float& value, FieldRange range = {}) { OnValue(name, value, range); }
  void Field(const char* name, int& value, FieldRange range = {}) { OnValue(name, value, range); }
  void Field(const char* name, bool& value) { OnValue(name, value); }

 protected:
  virtual void OnValue(const char* /*name*/, float& /*value*/, FieldRange /*range*/) {}
  virtual void OnValue(const char* /*name*/, int& /*value*/, FieldRange /*range*/) {}
  virtual void OnValue(const char* /*name*/, bool& /*value*/) {}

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
