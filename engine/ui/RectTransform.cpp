/*
 * Turns anchors, pivot, size and anchored position into the x and y of the object's Transform, and
 * takes in moves made directly on that Transform. Setters first call Adopt to catch up with such a
 * move, then change their fields, then place the rectangle and, where its shape changed, those
 * below it. The last x and y written are remembered, and a difference from them is how an outside
 * move is noticed. Actual sizes are not stored: rect() works them out through the parents on each
 * call.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace rk {

RectTransform& RectTransform::Ensure(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

// Looks at the direct parent only. Under a plain Transform the anchors have no effect: the size is
// sizeDelta and positions count from the parent's origin.
RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// The pivot is the origin of the result. Under a parent 200 wide, anchors 0.25 and 0.75 with a
// sizeDelta of 10 give a width of 110, and a pivot of 0.5 puts x at -55.
Rect RectTransform::rect() const {
  Vec2 size = sizeDelta_;
  if (const RectTransform* p = parentRect()) size += p->rect().size() * (anchorMax_ - anchorMin_);
  return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return Vec2(0.0f);
  const Rect pr = p->rect();
  // The pivot picks the point between the anchors: with anchors 0.25 and 0.75 and pivot 0, it lies
  // a quarter of the way across the parent.
  const Vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return pr.min() + pr.size() * a;
}

bool RectTransform::MovedSinceWrite() const {
  const Vec3& lp = transform().localPosition();
  return !synced_ || lp.x != written_.x || lp.y != written_.y;
}

// Has to run before an anchor, the pivot or the parent's size changes, because it measures the
// moved position against the reference point those values give.
void RectTransform::Adopt() const {
  const Vec3& lp = transform().localPosition();
  const Vec2 xy(lp.x, lp.y);
  if (synced_ && xy == written_) return;
  // Moved through the Transform (or never synced): the Transform is right, keep it where it is.
  anchoredPosition_ = xy - AnchorReference();
  written_ = xy;
  synced_ = true;
}

void RectTransform::Apply() {
  Adopt();
  const Vec2 xy = AnchorReference() + anchoredPosition_;
  const Vec3& lp = transform().localPosition();
  // Keeps z, and leaves the Transform untouched when it is already in place.
  if (lp.x != xy.x || lp.y != xy.y) transform().SetLocalPosition(Vec3(xy, lp.z));
  written_ = xy;
}

// A child without a RectTransform ends the walk; rectangles under it do not depend on this one's
// size and follow through their Transforms.
void RectTransform::ApplySubtree() {
  Apply();
  for (Transform* child : transform().children())
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) rt->ApplySubtree();
}

void RectTransform::ApplyActiveSubtree() {
  Apply();
  for (Transform* child : transform().children()) {
    GameObject& go = child->gameObject();
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) continue;
    // An inactive rectangle is placed in its parent; what hangs below it waits for the layout
    // that its activation brings.
    if (go.activeSelf()) rt->ApplyActiveSubtree();
    else rt->Apply();
  }
}

void RectTransform::Changed() { ApplySubtree(); }

void RectTransform::Reshape(Vec2& field, const Vec2& v) {
  if (field == v) return;
  Adopt();
  field = v;
  Changed();
}

Vec2 RectTransform::anchoredPosition() const {
  Adopt();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(const Vec2& v) { Reshape(anchorMin_, v); }

void RectTransform::SetAnchorMax(const Vec2& v) { Reshape(anchorMax_, v); }

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
  // Both anchors change together, so the subtree is placed once and never with only one of them
  // new.
  if (anchorMin_ == min && anchorMax_ == max) return;
  Adopt();
  anchorMin_ = min;
  anchorMax_ = max;
  Changed();
}

void RectTransform::SetPivot(const Vec2& v) { Reshape(pivot_, v); }

void RectTransform::SetSizeDelta(const Vec2& v) { Reshape(sizeDelta_, v); }

void RectTransform::SetAnchoredPosition(const Vec2& v) {
  // Without this, Apply would find an outside move still pending and overwrite the new value with
  // it.
  Adopt();
  anchoredPosition_ = v;
  Apply();  // children sit relative to this pivot, so they follow through the Transform
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const auto i = static_cast<int>(axis);
  float parentSize = 0.0f;
  if (const RectTransform* p = parentRect()) parentSize = p->rect().size()[i];
  Vec2 sd = sizeDelta_;
  // The inverse of rect(): for a width of 110 under a parent 200 wide with anchors 0.25 and 0.75,
  // sizeDelta becomes 10.
  sd[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  Adopt();
  const int axis = edge == Edge::Left || edge == Edge::Right ? 0 : 1;
  const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  // Gives the pivot's offset from the chosen edge. Inset 10, size 50 and pivot 0.5 give 35 from
  // the left or bottom, and -35 from the right or top.
  anchoredPosition_[axis] = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  Changed();
}

void RectTransform::Stretch() {
  // Marks the Transform's position as known, so the Apply in Changed does not replace the zero set
  // below.
  Adopt();
  anchorMin_ = Vec2(0.0f);
  anchorMax_ = Vec2(1.0f);
  sizeDelta_ = Vec2(0.0f);
  anchoredPosition_ = Vec2(0.0f);
  Changed();
}

void RectTransform::GetWorldCorners(std::array<Vec3, 4>& corners) const {
  const Rect r = rect();
  const Mat4 m = transform().localToWorldMatrix();
  const Vec2 lo = r.min(), hi = r.max();
  // The order is bottom-left, top-left, top-right, bottom-right in the rectangle's own space,
  // whatever its rotation.
  const Vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  for (int i = 0; i < 4; ++i) corners[static_cast<std::size_t>(i)] = Vec3(m * Vec4(local[i], 0.0f, 1.0f));
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  std::array<Vec3, 4> c;
  GetWorldCorners(c);
  return c;
}

bool RectTransform::ScreenPointInside(const Vec2& screenPoint) const {
  // The screen ray runs along z; meet the rectangle's plane and test in local space.
  const Mat4 m = transform().localToWorldMatrix();
  const Vec3 origin(m[3]);
  const Vec3 ex(m[0]), ey(m[1]);
  // Solve origin + u * ex + v * ey = (p.x, p.y, z) for u, v (z free: the ray).
  const float det = ex.x * ey.y - ex.y * ey.x;
  if (std::abs(det) < 1e-12f) return false;  // scaled to nothing or seen edge on
  const float dx = screenPoint.x - origin.x;
  const float dy = screenPoint.y - origin.y;
  // Cramer's rule gives the point in local units, taking world x and y as screen pixels. With a
  // scale of 2 and the origin at (100, 100), the point (110, 100) has det 4, u 5 and v 0.
  const float u = (dx * ey.y - dy * ey.x) / det;
  const float v = (ex.x * dy - ex.y * dx) / det;
  return rect().Contains({u, v});
}

}  // namespace rk
