#pragma once
/// One description of a component's (or a tuning record's) fields: its references, routine
/// handles and callback lists, and its values, each named once with its range.
///
/// A component that holds any overrides Component::Visit; a tuning record (a plain struct read
/// from a data file) gives itself the same member function:
///
///   void Visit(rk::FieldVisitor& v) override {
///     Base::Visit(v);
///     v("rigidbody", rigidbody, "wheels", wheels, onLanded);  // Refs (named), vectors of them, handles, lists
///     v.Field("acceleration", acceleration, {0.0f, 200.0f});  // an authored value and its range
///     v.Field("boost", boost);                                // a curve, a vector, a colour, a text
///     v.Optional("emission", emission, {0.0f, 4.0f});         // one a file may leave out
///     v.Span("startAdvantage", startAdvantage, {0.0f, 1.0f}); // a [low, high] pair
///     v.Choice("shape", shape, kShapes);                      // one of a few named values
///     v.Record("lens", lens);                                 // a nested record with its own Visit
///     v.List("pads", pads, {1, 64});                          // a list of records, 1 to 64 of them
///     v.Group("ramp", [&] { v.Field("length", rampLength); }); // fields of this record in a child object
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
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace rk {

class DataNode;

/// The bounds a value must lie in, inclusive (each part of a vector, each key of a curve, the
/// length of a text). Equal bounds mean none. For the element count of a list the least always
/// holds and a most of 0 means no most: {1} is "at least one", {2, 2} "exactly two".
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
  Reference,  ///< a Ref: the inspector shows the object it points at
};

struct FieldInfo {
  const char* name;
  FieldRange range;
  FieldKind kind = FieldKind::Value;
  bool optional = false;  ///< data may leave it out: the field then keeps its default
};

/// Where a described value lives; a Vec4 is a colour, a vector of them a list of colours. An
/// ObjectId is the target of a reference (FieldKind::Reference), never read from data.
using FieldValue = std::variant<float*, int*, bool*, Vec2*, Vec3*, Vec4*, Curve*, std::string*, std::vector<Vec4>*,
                                std::vector<Vec3>*, std::vector<std::string>*, ObjectId*>;

/// `slot` holding a value, made with its default when it holds none.
template <typename T>
T& Ensure(std::optional<T>& slot) {
  if (!slot) slot = T{};
  return *slot;
}

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  /// References, lists of them, routine handles and callback lists; a name before a field names
  /// the references in it for the inspector: v("cart", cart, "wheels", wheels, onLanded).
  template <typename... Fields>
  void operator()(Fields&... fields) {
    (Take(fields), ...);
    name_ = nullptr;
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

  /// A text; the range bounds its length.
  void Field(const char* name, std::string& value, FieldRange length) { OnValue({name, length}, &value); }
  /// A list of positions or of texts; the range bounds how many.
  void Field(const char* name, std::vector<Vec3>& values, FieldRange count = {}) { OnValue({name, count}, &values); }
  void Field(const char* name, std::vector<std::string>& values, FieldRange count = {}) {
    OnValue({name, count}, &values);
  }

  /// An authored value a file may leave out, keeping the default.
  void Optional(const char* name, float& value, FieldRange range = {}) { OnValue(Left(name, range), &value); }
  void Optional(const char* name, int& value, FieldRange range = {}) { OnValue(Left(name, range), &value); }
  void Optional(const char* name, bool& value) { OnValue(Left(name, {}), &value); }
  void Optional(const char* name, Vec3& value, FieldRange range = {}) { OnValue(Left(name, range), &value); }
  void Optional(const char* name, Vec4& colour) { OnValue(Left(name, {}), &colour); }
  void Optional(const char* name, std::string& value, FieldRange length = {}) { OnValue(Left(name, length), &value); }
  void Optional(const char* name, std::vector<std::string>& values, FieldRange count = {}) {
    OnValue(Left(name, count), &values);
  }
  void OptionalSpan(const char* name, Vec2& value, FieldRange range = {}) {
    OnValue({name, range, FieldKind::Span, true}, &value);
  }

  /// One of a few values, each named in the data by its entry in `options`.
  template <typename E>
  void Choice(const char* name, E& value, std::span<const std::pair<std::type_identity_t<E>, const char*>> options) {
    std::vector<const char*> names;
    int index = -1;
    for (std::size_t i = 0; i < options.size(); ++i) {
      names.push_back(options[i].second);
      if (options[i].first == value) index = static_cast<int>(i);
    }
    OnChoice({name, {}}, index, names);
    if (index >= 0) value = options[static_cast<std::size_t>(index)].first;
  }
  /// The same for an index into `names`.
  void Choice(const char* name, int& index, std::span<const char* const> names) { OnChoice({name, {}}, index, names); }

  /// A value with a format of its own (a track's points, say): reading data hands its node to
  /// `read`, which checks it and names the faults; others pass it by.
  void Custom(const char* name, const std::function<void(const DataNode&)>& read, bool optional = false) {
    OnCustom({name, {}, FieldKind::Value, optional}, read);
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
    Group(name, [&] { record.Visit(*this); });
  }
  /// A nested record a file may leave out: it holds a record when the data has one.
  template <typename T>
  void Record(const char* name, std::optional<T>& record) {
    OptionalGroup(name, record.has_value(), [&] { Ensure(record).Visit(*this); });
  }
  /// Fields of this record kept in the child object `name` of the data: `fields` describes them.
  template <typename F>
  void Group(const char* name, F&& fields) {
    if (!EnterRecord({name, {}}, true)) return;
    fields();
    LeaveRecord(name);
  }
  /// The same for a child object a file may leave out; `present` says whether this record holds
  /// it now. Reading data walks `fields` only when the data has the child object.
  template <typename F>
  void OptionalGroup(const char* name, bool present, F&& fields) {
    if (!EnterRecord({name, {}, FieldKind::Value, true}, present)) return;
    fields();
    LeaveRecord(name);
  }

  /// A list of records (each with its own Visit); `count` bounds how many (see FieldRange).
  /// Records that reading data adds start as `fresh`.
  template <typename T>
  void List(const char* name, std::vector<T>& items, FieldRange count = {}, const T& fresh = T{}) {
    Items({name, count}, items, fresh);
  }
  /// The same for a list a file may leave out (the list then stays as it is).
  template <typename T>
  void OptionalList(const char* name, std::vector<T>& items, FieldRange count = {}, const T& fresh = T{}) {
    Items({name, count, FieldKind::Value, true}, items, fresh);
  }

 protected:
  virtual void OnValue(const FieldInfo& /*info*/, FieldValue /*value*/) {}
  /// `index` into `names`, or -1 when the value is none of them.
  virtual void OnChoice(const FieldInfo& /*info*/, int& /*index*/, std::span<const char* const> /*names*/) {}
  virtual void OnCustom(const FieldInfo& /*info*/, const std::function<void(const DataNode&)>& /*read*/) {}
  /// Whether to walk a nested record's fields; LeaveRecord follows when it answers yes.
  /// `present` says whether this record holds it (an optional one may be absent).
  virtual bool EnterRecord(const FieldInfo& /*info*/, bool present) { return present; }
  virtual void LeaveRecord(const char* /*name*/) {}
  /// How many items of a list to walk: `size` is how many the list holds now; reading data
  /// answers how many the data has, or -1 to leave the list as it is.
  virtual long EnterList(const FieldInfo& /*info*/, std::size_t size) { return static_cast<long>(size); }
  /// Around each item of a list that EnterList answered for, then LeaveList once.
  virtual void EnterItem(std::size_t /*index*/) {}
  virtual void LeaveItem() {}
  virtual void LeaveList(const char* /*name*/) {}
  virtual void OnRule(bool /*holds*/, const char* /*field*/, const char* /*expected*/) {}

  /// The target of one Ref field; `name` is the field's name, or null when its Visit gives
  /// none, and `index` its place in a list of references (npos for a lone one).
  virtual void OnNamedReference(const char* /*name*/, std::size_t /*index*/, ObjectId& target) { OnReference(target); }
  virtual void OnReference(ObjectId& /*target*/) {}
  virtual void OnRoutine(RoutineHandle& /*handle*/) {}
  /// One binding of a callback list: its subscriber, and the list entry it names.
  virtual void OnBinding(ObjectId& /*subscriber*/, const std::weak_ptr<CallbackListCore>& /*list*/, CallbackId /*id*/) {}

 private:
  static FieldInfo Left(const char* name, FieldRange range) { return {name, range, FieldKind::Value, true}; }

  template <typename T>
  void Items(const FieldInfo& info, std::vector<T>& items, const T& fresh) {
    const long count = EnterList(info, items.size());
    if (count < 0) return;
    items.resize(static_cast<std::size_t>(count), fresh);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EnterItem(i);
      items[i].Visit(*this);
      LeaveItem();
    }
    LeaveList(info.name);
  }

  /// A field's name, kept for the field that follows it.
  template <std::size_t N>
  void Take(const char (&name)[N]) {
    name_ = name;
  }
  template <typename T>
  void Take(T& field) {
    Member(field, std::string::npos);
    name_ = nullptr;
  }

  template <typename T>
  void Member(Ref<T>& ref, std::size_t index) {
    OnNamedReference(name_, index, ref.id_);
  }
  template <typename T>
  void Member(std::vector<T>& items, std::size_t /*index*/) {
    for (std::size_t i = 0; i < items.size(); ++i) Member(items[i], i);
  }
  template <typename T, std::size_t N>
  void Member(std::array<T, N>& items, std::size_t /*index*/) {
    for (std::size_t i = 0; i < N; ++i) Member(items[i], i);
  }
  template <typename K, typename T, typename Less>
  void Member(std::map<K, T, Less>& items, std::size_t /*index*/) {
    std::size_t i = 0;
    for (auto& [key, item] : items) Member(item, i++);
  }
  void Member(RoutineHandle& handle, std::size_t /*index*/) { OnRoutine(handle); }
  /// A plain struct that lists its own fields.
  template <typename T>
    requires requires(T& t, FieldVisitor& v) { t.Visit(v); }
  void Member(T& item, std::size_t /*index*/) {
    name_ = nullptr;  // the struct names its own references
    item.Visit(*this);
  }
  template <typename... A>
  void Member(CallbackList<A...>& list, std::size_t /*index*/) {
    list.ForEachBinding([this](ObjectId& subscriber, const std::weak_ptr<CallbackListCore>& core, CallbackId id) {
      OnBinding(subscriber, core, id);
    });
  }

  const char* name_ = nullptr;  ///< the name given before the field being taken
};

}  // namespace rk
