/*
 * Draws one skin at random when the component starts and puts it on a material that the listed
 * renderers then share.
 */
#include "game/presentation/ActorController.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void ActorController::Start() {
  if (actorMeshRenderers.empty() || !actorMeshRenderers.front() || actorSkins.empty()) return;
  rk::MeshRenderer& first = *actorMeshRenderers.front();
  rk::Material& mat = first.material();
  const int pick = gameObject().engine().random().Range(0, static_cast<int>(actorSkins.size()));
  mat.texture = actorSkins[static_cast<std::size_t>(pick)];
  // The first renderer already holds the material, and empty entries are skipped.
  for (const auto& renderer : actorMeshRenderers)
    if (renderer && renderer.Get() != &first) renderer->SetMaterial(first.sharedMaterial);
}

}  // namespace game
