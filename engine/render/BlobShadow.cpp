/*
 * Works out where a shadow disc lies, and how large and opaque it is, from the object's height
 * above the ground. The component is in the render registry only between OnEnable and OnDisable.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

BlobShadow::Placement BlobShadow::Place() const {
  Placement p;
  const Vec3 pos = transform().position();
  Vec3 ground{pos.x, pos.y - offset, pos.z};
  Vec3 normal = Vec::Up;
  if (groundProbe) {
    Vec3 hit, n;
    if (!groundProbe(pos, maxProbeDistance, hit, n)) return p;  // nothing below: no shadow
    ground = hit;
    normal = Normalized(n);
  } else if (useGroundHeight) {
    ground.y = groundHeight;
  }
  const float height = std::max(pos.y - ground.y, 0.0f);
  const float fade = fadeHeight > 0.0f ? Clamp01(1.0f - height / fadeHeight) : 1.0f;
  if (pos.y < ground.y - 0.01f && !groundProbe) return p;  // under the ground
  p.center = ground;
  p.normal = normal;
  // With fadeHeight 6 and a height of 3, fade is 0.5, so the disc keeps 0.8 of its radius and half
  // its opacity.
  p.radius = radius * (0.6f + 0.4f * fade);
  p.opacity = opacity * fade;
  return p;
}

void BlobShadow::OnEnable() { gameObject().engine().System<RenderRegistry>().Add(this); }
void BlobShadow::OnDisable() { gameObject().engine().System<RenderRegistry>().Remove(this); }

}  // namespace rk
