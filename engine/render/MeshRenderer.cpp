#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

// A clone shares the material until it asks for its own copy.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), sharedMaterial(other.sharedMaterial), tint(other.tint) {}

Material& MeshRenderer::material() {
  if (!sharedMaterial) {
    sharedMaterial = std::make_shared<Material>();
  } else if (!ownsInstance_) {
    sharedMaterial = sharedMaterial->Clone();
  }
  ownsInstance_ = true;
  return *sharedMaterial;
}

void MeshRenderer::OnEnable() { gameObject().engine().System<RenderRegistry>().Add(this); }
void MeshRenderer::OnDisable() { gameObject().engine().System<RenderRegistry>().Remove(this); }

}  // namespace rk
