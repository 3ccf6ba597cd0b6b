#pragma once
/// The value fields a component describes in its Visit, as a list: name, kind, range and where
/// the live value is. What the developer inspector shows and edits.
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace rk {

struct DescribedField {
  std::string name;
  std::variant<float*, int*, bool*> value;  ///< the live field on the component
  FieldRange range;
};

/// Lists a component's described value fields in the order its Visit names them.
class FieldList final : public FieldVisitor {
 public:
  [[nodiscard]] static std::vector<DescribedField> Of(Component& component) {
    FieldList list;
    component.Visit(list);
    return std::move(list.fields_);
  }

 protected:
  void OnReference(ObjectId&) override {}
  void OnRoutine(RoutineHandle&) override {}
  void OnBinding(ObjectId&, const std::weak_ptr<CallbackListCore>&, CallbackId) override {}
  void OnValue(const char* name, float& value, FieldRange range) override { fields_.push_back({name, &value, range}); }
  void OnValue(const char* name, int& value, FieldRange range) override { fields_.push_back({name, &value, range}); }
  void OnValue(const char* name, bool& value) override { fields_.push_back({name, &value, {}}); }

 private:
  std::vector<DescribedField> fields_;
};

}  // namespace rk
