/*
 * Keeps two cached curves: a local one built from the authored points, and a world one made by
 * carrying those points through the object's transform. Asking for the world curve compares the
 * local version and a snapshot of the transform chain, and rebuilds on a mismatch. Once the local
 * curve exists, edits to the authored fields show only after a rebuild.
 */
#include "engine/spline/SplinePath.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace rk {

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
  world_ = Spline();
  world_.SetReferenceUp(own.rotation() * Vec::Up);
  world_.SetPoints(std::move(worldPoints), local.closed(), local.type());
  worldFromVersion_ = local.version();
  chain_.clear();
  for (const Transform* t = &own; t; t = t->parent())
    chain_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

const Spline& SplinePath::spline() const {
  if (!WorldIsCurrent()) BuildWorld();
  return world_;
}

}  // namespace rk
