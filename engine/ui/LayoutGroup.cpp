/*
 * Measures a row or column of child rectangles and places them, one axis per call. Measure
 * combines the children's minimum, preferred and flexible sizes into the group's own, and
 * ArrangeAlong divides the actual size by those totals. Child sizes come from LayoutRebuilder when
 * the group controls that axis, which leads back into Measure for nested groups. Both methods must
 * use the same child list and the same size rules, or the totals would not match what is placed.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"

namespace rk {
namespace {

struct ChildSizes {
  float min, preferred, flexible;
};

bool Ignored(const GameObject& go) {
  const auto* le = go.GetComponent<LayoutElement>();
  return le && le->enabled() && le->ignoreLayout;
}

// Collects the active direct children that have a RectTransform; reversing changes the placement
// order and leaves the hierarchy alone.
void Children(const Transform& t, bool reverse, std::vector<RectTransform*>& out) {
  out.clear();
  for (Transform* c : t.children()) {
    GameObject& go = c->gameObject();
    if (!go.activeSelf() || Ignored(go)) continue;
    if (auto* rt = go.GetComponent<RectTransform>()) out.push_back(rt);
  }
  if (reverse) std::reverse(out.begin(), out.end());
}

/// Alignment along an axis as a fraction: 0 left or top, 1 right or bottom.
float AlignmentOnAxis(TextAnchor a, int axis) {
  // Relies on anchors being numbered row by row, three to a row: value 5 gives 1.0 across and 0.5
  // down.
  const int i = static_cast<int>(a);
  return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

}  // namespace

namespace {

ChildSizes SizesOf(const RectTransform& child, int axis, bool controlSize, bool forceExpand) {
  ChildSizes s{};
  if (controlSize) {
    s.min = LayoutRebuilder::MinSize(child, axis);
    s.preferred = LayoutRebuilder::PreferredSize(child, axis);
    s.flexible = LayoutRebuilder::FlexibleSize(child, axis);
  } else {
    // An uncontrolled child keeps its present size, so minimum and preferred are equal and there
    // is nothing to shrink.
    s.min = s.preferred = child.rect().size()[axis];
    s.flexible = 0.0f;
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

}  // namespace

LayoutGroup::Sizes LayoutGroup::Measure(int axis) const {
  std::vector<RectTransform*> children;
  Children(transform(), reverseArrangement, children);
  // True on the axis the children are stacked on: vertical for a column, horizontal for a row.
  const bool along = (axis == 1) == vertical();
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  Sizes total{pad, pad, 0.0f};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ChildSizes c = SizesOf(*children[i], axis, control, expand);
    if (along) {
      const float gap = i > 0 ? spacing : 0.0f;
      total.min += c.min + gap;
      total.preferred += c.preferred + gap;
      total.flexible += c.flexible;
    } else {
      // Padding is added per child because a maximum replaces the starting total: widths 50 and 80
      // with padding 10 give 90.
      total.min = std::max(total.min, c.min + pad);
      total.preferred = std::max(total.preferred, c.preferred + pad);
      total.flexible = std::max(total.flexible, c.flexible);
    }
  }
  total.preferred = std::max(total.preferred, total.min);
  return total;
}

void LayoutGroup::ArrangeAlong(int axis) {
  std::vector<RectTransform*> children;
  Children(transform(), reverseArrangement, children);
  if (children.empty()) return;
  RectTransform& self = RectTransform::Ensure(gameObject());
  const float size = self.rect().size()[axis];
  const bool along = (axis == 1) == vertical();
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float padStart = axis == 0 ? padding.left : padding.top;
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  const float align = AlignmentOnAxis(childAlignment, axis);
  const auto edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
  // Size 200, content 100, padding 10 on both sides and centre alignment give 10 + 80 * 0.5 = 50.
  auto startOffset = [&](float required) { return padStart + (size - required - pad) * align; };
  auto place = [&](RectTransform& child, float pos, float childSize) {
    if (control) {
      child.SetInsetAndSizeFromParentEdge(edge, pos, childSize);
    } else {
      // Without control the child keeps its own size and is aligned within its slot: 40 in a slot
      // of 100, centred, moves by 30.
      const float own = child.rect().size()[axis];
      child.SetInsetAndSizeFromParentEdge(edge, pos + (childSize - own) * align, own);
    }
  };

  if (!along) {
    const float inner = size - pad;
    for (RectTransform* child : children) {
      const ChildSizes c = SizesOf(*child, axis, control, expand);
      // A flexible child fills the padded space, others stop at their preferred size, and none
      // goes below its minimum even if it overflows. The inner max keeps the clamp's upper bound
      // from falling under its lower one.
      const float required = std::clamp(inner, c.min, std::max(c.min, c.flexible > 0.0f ? size : c.preferred));
      place(*child, startOffset(required), required);
    }
    return;
  }

  const Sizes total = Measure(axis);
  float pos = padStart;
  float perFlexible = 0.0f;
  const float surplus = size - total.preferred;
  if (surplus > 0.0f) {
    // With nobody to take the surplus, the whole run shifts by the alignment. The padding is taken
    // off here because startOffset subtracts it again.
    if (total.flexible <= 0.0f)
      pos = startOffset(total.preferred - pad);
    else
      perFlexible = surplus / total.flexible;
  }
  float minToPreferred = 0.0f;
  // Minimum 100, preferred 200 and size 150 give 0.5, so a child ranging from 20 to 60 gets 40.
  // Equal totals would divide by zero.
  if (total.min != total.preferred)
    minToPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
  for (RectTransform* child : children) {
    const ChildSizes c = SizesOf(*child, axis, control, expand);
    const float childSize = c.min + (c.preferred - c.min) * minToPreferred + c.flexible * perFlexible;
    place(*child, pos, childSize);
    pos += childSize + spacing;
  }
}

}  // namespace rk
