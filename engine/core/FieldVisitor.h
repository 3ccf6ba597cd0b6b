#pragma once
/// One description of a component's (or a tuning record's) fields: its references, routine
/// handles and callback lists, and its values, each named once with its range.
///
/// A component that holds any overrides Component::Visit; a tuning record (a plain struct read
/// from a data file) gives itself the same member function:
///
///   void Visit(rk::FieldVisitor& v) override {
///     Base::Visit(v);
///     v(rigidbody, wheels, activeBoost, onLanded);           // Refs, vectors of them, handles, lists
///     v.Field("acceleration", acceleration, {0.0f, 200.0f});  // an authored value and its range
///     v.Field("boost", boost);                                // a curve, a vector, a colour, a text
///     v.Span("startAdvantage", startAdvantage, {0.0f, 1.0f}); // a [low, high] pair
///     v.Record("lens", lens);                                 // a nested record with its own Visit
///     v.State("isActive", isActive);                          // run-time state: inspected, never read
///   }
///
/// The declaration of a field gives its type and its one default; its line in Visit gives its
/// name, its range and whether it refers to another object. Everything that needs to know a
/// record's fields walks this: loading and validation (rk::ReadFields, which refuses a missing,
/// out-of-range or unknown key naming file and field), cloning (references into the cloned tree
/// point at the clones, routines are dropped, bindings follow their cloned subscribers) and the
/// developer inspector (rk::FieldList).
#include <array>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace rk {

/// The bounds a value must lie in, inclusive (each part of a vector, each key of a curve, the
/// element count of a list). Equal bounds mean none.
struct FieldRange {
  float min = 0.0f;
  float max = 0.0f;
  [[nodiscard]] bool bounded() const { return max > min; }
};

/// How a described value is read and shown.
enum class FieldKind {
  Value,  ///< a plain value (numbers, vectors, a colour, a curve, a text)
  Span,   ///< a Vec2 read as [low, high] with low <= high
  State,  ///< run-time state: the inspector shows it, data never sets it
};

struct FieldInfo {
  const char* name;
  FieldRange range;
  FieldKind kind = FieldKind::Value;
  bool optional = false;  ///< data may leave it out: the field then keeps its default
};

/// Where a described value lives; a Vec4 is a colour, a vector of them a list of colours.
using FieldValue = std::variant<float*, int*, bool*, Vec2*, Vec3*, Vec4*, Curve*, std::string*, std::vector<Vec4>*>;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  /// References, lists of them, routine handles and callback lists.
  template <typename... Fields>
  void operator()(Fields&... fields) {
    (Member(fields), ...);
  }

  /// An authored value: read from data, checked against its range, shown by the inspector.
  void Field(const char* name, float& value, FieldRange range = {}) { OnValue({name, range}, &value); }
  void Field(const char* name, int& value, FieldRange range = {}) { OnValue({name, range}, &value); }
  void Field(const char* name, bool& value) { OnValue({name, {}}, &value); }
  void Field(const char* name, Vec2& value, FieldRange range = {}) { OnValue({name, range}, &value); }
  void Field(const char* name, Vec3& value, FieldRange range = {}) { OnValue({name, range}, &value); }
  void Field(const char* name, Vec4& colour) { OnValue({name, {}}, &colour); }
  /// A curve; with a range it needs at least one key and every key's value inside.
  void Field(const char* name, Curve& value, FieldRange range = {}) { OnValue({name, range}, &value); }
  void Field(const char* name, std::string& value) { OnValue({name, {}}, &value); }
  /// A list of colours; the range bounds how many.
  void Field(const char* name, std::vector<Vec4>& colours, FieldRange count = {}) { OnValue({name, count}, &colours); }
  /// A [low, high] pair inside the range.
  void Span(const char* name, Vec2& value, FieldRange range = {}) { OnValue({name, range, FieldKind::Span}, &value); }

  /// An authored value a file may leave out, keeping the default.
  void Optional(const char* name, float& value, FieldRange range = {}) {
    OnValue({name, range, FieldKind::Value, true}, &value);
  }
  void OptionalSpan(const char* name, Vec2& value, FieldRange range = {}) {
    OnValue({name, range, FieldKind::Span, true}, &value);
  }

  /// Run-time state the inspector shows and edits; never read from data.
  void State(const char* name, float& value, FieldRange range = {}) { OnValue({name, range, FieldKind::State}, &value); }
  void State(const char* name, int& value, FieldRange range = {}) { OnValue({name, range, FieldKind::State}, &value); }
  void State(const char* name, bool& value) { OnValue({name, {}, FieldKind::State}, &value); }

  /// A check across the fields described so far (a near plane closer than the far one, say):
  /// reading data refuses the file naming `field` when `holds` is false; others ignore it.
  void Rule(bool holds, const char* field, const char* expected) { OnRule(holds, field, expected); }

  /// A nested record (a struct with its own Visit), read from the child object `name`.
  template <typename T>
  void Record(const char* name, T& record) {
    if (!EnterRecord(name)) return;
    record.Visit(*this);
    LeaveRecord(name);
  }

 protected:
  virtual void OnValue(const FieldInfo& /*info*/, FieldValue /*value*/) {}
  /// Whether to walk a nested record's fields; LeaveRecord follows when it answers yes.
  virtual bool EnterRecord(const char* /*name*/) { return true; }
  virtual void LeaveRecord(const char* /*name*/) {}
  virtual void OnRule(bool /*holds*/, const char* /*field*/, const char* /*expected*/) {}

  /// The target of one Ref field.
  virtual void OnReference(ObjectId& /*target*/) {}
  virtual void OnRoutine(RoutineHandle& /*handle*/) {}
  /// One binding of a callback list: its subscriber, and the list entry it names.
  virtual void OnBinding(ObjectId& /*subscriber*/, const std::weak_ptr<CallbackListCore>& /*list*/, CallbackId /*id*/) {}

 private:
  template <typename T>
  void Member(Ref<T>& ref) {
    OnReference(ref.id_);
  }
  template <typename T>
  void Member(std::vector<T>& items) {
    for (T& item : items) Member(item);
  }
  template <typename T, std::size_t N>
  void Member(std::array<T, N>& items) {
    for (T& item : items) Member(item);
  }
  template <typename K, typename T, typename Less>
  void Member(std::map<K, T, Less>& items) {
    for (auto& [key, item] : items) Member(item);
  }
  void Member(RoutineHandle& handle) { OnRoutine(handle); }
  /// A plain struct that lists its own fields.
  template <typename T>
    requires requires(T& t, FieldVisitor& v) { t.Visit(v); }
  void Member(T& item) {
    item.Visit(*this);
  }
  template <typename... A>
  void Member(CallbackList<A...>& list) {
    list.ForEachBinding([this](ObjectId& subscriber, const std::weak_ptr<CallbackListCore>& core, CallbackId id) {
      OnBinding(subscriber, core, id);
    });
  }
};

}  // namespace rk
