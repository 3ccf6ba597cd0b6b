/*
 * Snaps the children of this object onto the surface beneath them by casting rays straight down.
 * Start and the road's build callback both lead to Relocate, which hands each object to Drop.
 */
#include "game/track/SurfaceLocator.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/spline/TrackMeshGenerator.h"

namespace game {

void SurfaceLocator::Awake() {
  if (postSplineBuildRelocate && splineMesh) splineMesh->onBuildFinished.Add(*this, [this] { Relocate(); });
}

void SurfaceLocator::Start() {
  if (relocateOnStart) Relocate();
}

void SurfaceLocator::Drop(rk::Transform& t, unsigned mask) const {
  rk::RaycastHit hit;
  // Starting 20 units higher also finds a surface above the object: at y = -3 the ray starts at 17
  // and still hits a road at 0. Without a hit the object stays put.
  if (!rk::Physics::Raycast(t.position() + rk::Vec3(0.0f, 20.0f, 0.0f), rk::Vec::Down, rk::Physics::kInfinity, hit, mask))
    return;
  t.SetPosition(hit.point);
  if (normalUp) t.SetUp(hit.normal);
}

void SurfaceLocator::Relocate() {
  const rk::LayerMask mask = gameObject().engine().layers().DefaultRaycastMask();
  const std::vector<rk::Transform*> children = transform().children();
  for (rk::Transform* c : children) {
    Drop(*c, mask);
    if (!relocateNestedChildren) continue;
    const std::vector<rk::Transform*> grandchildren = c->children();
    for (rk::Transform* g : grandchildren) Drop(*g, mask);
  }
}

}  // namespace game
