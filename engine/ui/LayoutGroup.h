#pragma once
/// Places the child rectangles in a row (HorizontalLayoutGroup) or a column (VerticalLayoutGroup).
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace rk {

struct Padding {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;   ///< sets the children's widths from their layout sizes
  bool childControlHeight = false;
  bool childForceExpandWidth = true;  ///< children share the spare room along the row
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  /// True for a column, false for a row.
  [[nodiscard]] virtual bool vertical() const = 0;

  /// This group's own layout sizes along an axis (0 horizontal, 1 vertical).
  struct Sizes {
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
  };
  [[nodiscard]] Sizes Measure(int axis) const;
  /// Places and sizes the children along one axis.
  void ArrangeAlong(int axis);

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup&) = default;
};

class HorizontalLayoutGroup : public LayoutGroup {
  RK_COMPONENT(HorizontalLayoutGroup)

 public:
  [[nodiscard]] bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
  RK_COMPONENT(VerticalLayoutGroup)

 public:
  [[nodiscard]] bool vertical() const override { return true; }
};

}  // namespace rk
