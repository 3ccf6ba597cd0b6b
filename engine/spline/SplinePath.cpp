#include "engine/spline/SplinePath.h"

#include <cstdint>
#include <utility>

#include "engine/core/FloatBits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace rk {

namespace {

bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }
bool SameBits(const Vec3& a, const Vec3& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

/// The same control points down to the last bit (so -0 and 0 differ, as they may downstream).
bool SamePoints(const std::vector<SplinePoint>& a, const std::vector<SplinePoint>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const SplinePoint& p = a[i];
    const SplinePoint& q = b[i];
    if (!SameBits(p.position, q.position) || !SameBits(p.roll, q.roll) || !SameBits(p.size, q.size)) return false;
    if (p.normal.has_value() != q.normal.has_value()) return false;
    if (p.normal && !SameBits(*p.normal, *q.normal)) return false;
  }
  return true;
}

}  // namespace

// The world curve and its chain start empty, so the copy's first world query builds from its own
// transform.
SplinePath::SplinePath(const SplinePath& other)
    : Component(other),
      points(other.points),
      closed(other.closed),
      type(other.type),
      local_(other.local_),
      localBuilt_(other.localBuilt_) {}

void SplinePath::Rebuild() {
  local_.SetPoints(points, closed, type);
  localBuilt_ = true;
  OnRebuilt.Raise();
}

void SplinePath::SetPoints(std::vector<SplinePoint> newPoints, bool isClosed) {
  points = std::move(newPoints);
  closed = isClosed;
  Rebuild();
}

const Spline& SplinePath::localSpline() const {
  if (!localBuilt_) {
    // First use before any explicit rebuild: take the authored shape as it stands.
    local_.SetPoints(points, closed, type);
    localBuilt_ = true;
  }
  return local_;
}

bool SplinePath::WorldIsCurrent() const {
  if (chain_.empty() || worldFromVersion_ != localSpline().version()) return false;
  const Transform* t = &transform();
  for (const Link& link : chain_) {
    // Testing the pointer first means a chain that has become shorter fails here, before a null
    // parent is read.
    if (t != link.transform || t->localPosition() != link.position || t->localRotation() != link.rotation ||
        t->localScale() != link.scale)
      return false;
    t = t->parent();
  }
  // A parent added above the old root leaves t non-null, so the curve counts as stale.
  return t == nullptr;
}

void SplinePath::BuildWorld() const {
  const Spline& local = localSpline();
  const Transform& own = transform();
  std::vector<SplinePoint> worldPoints = local.points();
  for (SplinePoint& p : worldPoints) {
    p.position = own.TransformPoint(p.position);
    if (p.normal) *p.normal = own.TransformDirection(*p.normal);
  }
  // A level road stays level with the object it belongs to.
  const Vec3 up = own.rotation() * Vec::Up;
  world_ = Spline();
  // Placed where its own space is the world's (a track at the origin), the world curve would be
  // the local one built again from the very same numbers: the local one answers instead.
  worldIsLocal_ = SameBits(up, local.referenceUp()) && SamePoints(worldPoints, local.points());
  if (!worldIsLocal_) {
    world_.SetReferenceUp(up);
    world_.SetPoints(std::move(worldPoints), local.closed(), local.type());
  }
  worldFromVersion_ = local.version();
  chain_.clear();
  for (const Transform* t = &own; t; t = t->parent())
    chain_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

const Spline& SplinePath::spline() const {
  if (!WorldIsCurrent()) BuildWorld();
  return worldIsLocal_ ? local_ : world_;
}

}  // namespace rk
