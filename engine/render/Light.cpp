/*
 * Keeps an enabled light listed in the render registry and takes its direction from the object's
 * transform.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { gameObject().engine().System<RenderRegistry>().Add(this); }
void Light::OnDisable() { gameObject().engine().System<RenderRegistry>().Remove(this); }

}  // namespace rk
