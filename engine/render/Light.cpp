#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { RenderRegistry::Of(gameObject().engine()).Add(this); }
void Light::OnDisable() { RenderRegistry::Of(gameObject().engine()).Remove(this); }

}  // namespace rk
