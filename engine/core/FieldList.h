#pragma once
/// The values a component (or a record) describes in its Visit, as a list: name, kind, range and
/// where the live value is. What the developer inspector shows and edits.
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
  bool EnterRecord(const char* name) override {
    prefix_ += std::string(name) + ".";
    return true;
  }
  void LeaveRecord(const char* name) override { prefix_.resize(prefix_.size() - std::string(name).size() - 1); }

 private:
  std::vector<DescribedField> fields_;
  std::string prefix_;
};

}  // namespace rk
