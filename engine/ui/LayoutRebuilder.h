#pragma once
/// Runs the layout groups and size fitters of a UI branch, and answers layout size queries.
#include "engine/ui/RectTransform.h"

namespace rk {

class LayoutRebuilder {
 public:
  /// Lays out the rectangle and everything below it now, so text set this frame is laid out
  /// before anything reads or draws it.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  /// The same without placing the transforms afterwards (the canvas does that itself).
  static void RebuildTree(RectTransform& root);

  /// Layout sizes of a rectangle along an axis (0 horizontal, 1 vertical): from a LayoutElement
  /// where set, else from its layout group or its graphics (text, sprite).
  [[nodiscard]] static float MinSize(const RectTransform& rect, int axis);
  [[nodiscard]] static float PreferredSize(const RectTransform& rect, int axis);
  [[nodiscard]] static float FlexibleSize(const RectTransform& rect, int axis);
};

}  // namespace rk
