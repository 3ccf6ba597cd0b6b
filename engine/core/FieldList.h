#pragma once
/// The values a component (or a record) describes in its Visit, as a list: name, kind, range and
/// where the live value is, and its references with the object each points at. What the
/// developer inspector shows and edits.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace rk {

struct DescribedField {
  std::string name;  ///< a nested record's fields read "record.field"
  FieldValue value;  ///< the live field
  FieldRange range;
  FieldKind kind = FieldKind::Value;
};

/// Lists described values in the order Visit names them.
class FieldList final : public FieldVisitor {
 public:
  [[nodiscard]] static std::vector<DescribedField> Of(Component& component) {
    FieldList list;
    component.Visit(list);
    return std::move(list.fields_);
  }
  template <typename T>
  [[nodiscard]] static std::vector<DescribedField> OfRecord(T& record) {
    FieldList list;
    record.Visit(list);
    return std::move(list.fields_);
  }

 protected:
  void OnValue(const FieldInfo& info, FieldValue value) override {
    fields_.push_back({prefix_ + info.name, value, info.range, info.kind});
  }
  bool EnterRecord(const FieldInfo& info, bool present) override {
    if (present) Push(info.name);
    return present;
  }
  void LeaveRecord(const char* /*name*/) override { Pop(); }
  long EnterList(const FieldInfo& info, std::size_t size) override {
    list_.emplace_back(info.name);
    return static_cast<long>(size);
  }
  void EnterItem(std::size_t index) override { Push(Indexed(list_.back(), index)); }
  void LeaveItem() override { Pop(); }
  void LeaveList(const char* /*name*/) override { list_.pop_back(); }
  /// Only references their Visit names are listed.
  void OnNamedReference(const char* name, std::size_t index, ObjectId& target) override {
    if (!name) return;
    std::string shown = prefix_;
    shown.append(name);
    if (index != std::string::npos) shown = Indexed(shown, index);
    fields_.push_back({std::move(shown), &target, {}, FieldKind::Reference});
  }

 private:
  static std::string Indexed(std::string name, std::size_t index) {
    name.append("[").append(std::to_string(index)).append("]");
    return name;
  }
  void Push(const std::string& name) {
    prefixes_.push_back(prefix_.size());
    prefix_.append(name).append(".");
  }
  void Pop() {
    prefix_.resize(prefixes_.back());
    prefixes_.pop_back();
  }
  std::vector<DescribedField> fields_;
  std::string prefix_;
  std::vector<std::size_t> prefixes_;  ///< prefix_'s length before each nested record
  std::vector<std::string> list_;      ///< the names of the lists being walked
};

}  // namespace rk
