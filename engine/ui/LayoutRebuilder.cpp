/*
 * Lays out a branch in two passes over the tree, one for each axis, and works out the sizes the
 * fitters ask for. A pass goes from parent to child: size fitter, then layout group, then the
 * children, so a rectangle has its own size before its content is arranged in it. The size queries
 * read the components afresh on each call and store nothing.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <optional>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace rk {
namespace {

// A disabled element counts as none, so the size queries move on to the group.
const LayoutElement* ElementOf(const GameObject& go) {
  const auto* le = go.GetComponent<LayoutElement>();
  return le && le->enabled() ? le : nullptr;
}

LayoutGroup* GroupOf(const GameObject& go) {
  auto* g = go.GetComponent<LayoutGroup>();
  return g && g->enabled() ? g : nullptr;
}

/// The size along the axis that the object's LayoutElement sets; none where it has no element or
/// leaves that size unset (negative).
std::optional<float> ElementSize(const GameObject& go, int axis, float LayoutElement::*width,
                                 float LayoutElement::*height) {
  const auto* le = ElementOf(go);
  if (!le) return std::nullopt;
  const float v = le->*(axis == 0 ? width : height);
  // Zero counts as set: a minWidth of 0 gives 0 and hides what the group would measure.
  return v >= 0.0f ? std::optional(v) : std::nullopt;
}

/// A size its LayoutElement sets, else the one its layout group measures, else 0.
float ElementOrGroupSize(const RectTransform& rect, int axis, float LayoutElement::*width, float LayoutElement::*height,
                         float LayoutGroup::Sizes::*measured) {
  const GameObject& go = rect.gameObject();
  if (const auto v = ElementSize(go, axis, width, height)) return *v;
  if (const LayoutGroup* g = GroupOf(go)) return g->Measure(axis).*measured;
  return 0.0f;
}

void LayoutAxis(RectTransform& rt, int axis) {
  GameObject& go = rt.gameObject();
  // An inactive object ends the walk here, so nothing below it is laid out either.
  if (!go.activeSelf()) return;
  if (const auto* fitter = go.GetComponent<ContentSizeFitter>(); fitter && fitter->enabled()) {
    const auto mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
    if (mode != ContentSizeFitter::FitMode::Unconstrained) {
      const float size = mode == ContentSizeFitter::FitMode::MinSize ? LayoutRebuilder::MinSize(rt, axis)
                                                                      : LayoutRebuilder::PreferredSize(rt, axis);
      // The cast needs RectTransform::Axis to number horizontal 0 and vertical 1, as the axis
      // argument does.
      rt.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
    }
  }
  if (LayoutGroup* group = GroupOf(go)) group->ArrangeAlong(axis);
  for (Transform* child : rt.transform().children())
    if (auto* c = child->gameObject().GetComponent<RectTransform>()) LayoutAxis(*c, axis);
}

}  // namespace

void LayoutRebuilder::RebuildTree(RectTransform& root) {
  // Widths first: a wrapping label's height depends on the width it was given.
  LayoutAxis(root, 0);
  LayoutAxis(root, 1);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  RebuildTree(rect);
  rect.ApplySubtree();
}

float LayoutRebuilder::MinSize(const RectTransform& rect, int axis) {
  return ElementOrGroupSize(rect, axis, &LayoutElement::minWidth, &LayoutElement::minHeight, &LayoutGroup::Sizes::min);
}

float LayoutRebuilder::PreferredSize(const RectTransform& rect, int axis) {
  const GameObject& go = rect.gameObject();
  const float min = MinSize(rect, axis);
  // A set preferred size ends the search, but the minimum still holds: preferred 50 with minimum
  // 80 gives 80.
  if (const auto v = ElementSize(go, axis, &LayoutElement::preferredWidth, &LayoutElement::preferredHeight))
    return std::max(*v, min);
  // Otherwise the largest claim wins: a group that prefers 120 beside a graphic that prefers 150
  // gives 150. Disabled graphics are passed over.
  float best = 0.0f;
  if (const LayoutGroup* g = GroupOf(go)) best = g->Measure(axis).preferred;
  for (const auto& c : go.components())
    if (const auto* gr = ComponentCast<const Graphic>(c.get()); gr && gr->enabled())
      best = std::max(best, gr->preferredSize()[axis]);
  return std::max(best, min);
}

// Graphics add nothing here, so a rectangle with neither an element nor a group has a flexible
// size of 0.
float LayoutRebuilder::FlexibleSize(const RectTransform& rect, int axis) {
  return ElementOrGroupSize(rect, axis, &LayoutElement::flexibleWidth, &LayoutElement::flexibleHeight,
                            &LayoutGroup::Sizes::flexible);
}

}  // namespace rk
