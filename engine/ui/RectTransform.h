#pragma once
/// A rectangle of the screen-space UI: anchors in the parent rectangle, a pivot, a size.
///
/// The rectangle lives on top of the object's Transform: the Transform's local position is the
/// pivot's position in the parent rectangle's space (whose origin is the parent's pivot), so on
/// a screen-space canvas a world position is a screen position in pixels. Moving the Transform
/// directly (SetPosition, SetParent keeping the world pose) is picked up as a new anchored
/// position; resizing a parent moves the anchored children with it.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Rect.h"

namespace rk {

class RectTransform : public Component {
  RK_COMPONENT(RectTransform)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Bottom, Top };

  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  /// The object's rectangle, added when it has none.
  static RectTransform& Ensure(GameObject& object);

  [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
  [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
  [[nodiscard]] Vec2 pivot() const { return pivot_; }
  [[nodiscard]] Vec2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's offset from the anchor reference point, in the parent's units.
  [[nodiscard]] Vec2 anchoredPosition() const;

  void SetAnchorMin(const Vec2& v);
  void SetAnchorMax(const Vec2& v);
  void SetAnchors(const Vec2& min, const Vec2& max);
  void SetPivot(const Vec2& v);
  void SetSizeDelta(const Vec2& v);
  void SetAnchoredPosition(const Vec2& v);
  /// Makes the rectangle `size` long along the axis with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors to one edge of the parent, `inset` in from it and `size` long (how layouts place).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  /// Anchors to all four edges of the parent (insets 0), the usual full-screen panel.
  void Stretch();

  /// The rectangle in local space: the pivot at the origin, in canvas units.
  [[nodiscard]] Rect rect() const;
  /// World corners (screen pixels on a screen-space canvas): bottom-left, top-left, top-right,
  /// bottom-right.
  void GetWorldCorners(std::array<Vec3, 4>& corners) const;
  [[nodiscard]] std::array<Vec3, 4> worldCorners() const;
  /// True when the screen point (pixels, origin bottom-left) falls on the rectangle, through
  /// every rotation and scale above it.
  [[nodiscard]] bool ScreenPointInside(const Vec2& screenPoint) const;
  /// The rectangle of the parent object, when it has one.
  [[nodiscard]] RectTransform* parentRect() const;

  /// Writes the Transform's local position from the anchored position under the current parent,
  /// for this rectangle and every rectangle below it.
  void ApplySubtree();
  /// The same, leaving out what hangs below inactive rectangles (the canvas layout's walk).
  void ApplyActiveSubtree();

 private:
  friend class Canvas;  // checks what the layout reads before laying a canvas out again
  /// The Transform's local x, y differ from what was last written (or nothing was written yet).
  [[nodiscard]] bool MovedSinceWrite() const;
  /// Picks up a move made through the Transform since the last write.
  void Adopt() const;
  void Apply();
  [[nodiscard]] Vec2 AnchorReference() const;
  void Changed();
  /// Sets one of the vectors that shape the rectangle (anchors, pivot, size) and lays the branch
  /// out again, unless it already holds `v`.
  void Reshape(Vec2& field, const Vec2& v);

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 sizeDelta_{100.0f};
  mutable Vec2 anchoredPosition_{0.0f};
  mutable Vec2 written_{0.0f};  ///< the local x, y last written, to notice moves made elsewhere
  mutable bool synced_ = false;
};

}  // namespace rk
