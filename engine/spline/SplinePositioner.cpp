/*
 * Places an object at the path's world-space sample, with the offset turned into the sample's
 * frame; a missing path or empty curve leaves it where it is.
 */
#include "engine/spline/SplinePositioner.h"

#include "engine/core/Transform.h"
#include "engine/spline/SplinePath.h"

namespace rk {

void SplinePositioner::Rebuild() {
  const SplinePath* path = spline.Get();
  if (!path || path->spline().empty()) return;
  const SplineSample s = path->Evaluate(percent);
  const Vec3 position = s.position + s.rotation * offset;
  if (applyRotation) transform().SetPositionAndRotation(position, s.rotation);
  else transform().SetPosition(position);
}

}  // namespace rk
