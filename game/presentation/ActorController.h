#pragma once
// Gives the driver a random skin before the race: one material shared by all the driver's parts.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace rk {
class MeshRenderer;
}

namespace game {

class ActorController : public rk::Component {
  RK_COMPONENT(ActorController)
 public:
  std::vector<rk::Ref<rk::MeshRenderer>> actorMeshRenderers;
  std::vector<rk::TexturePtr> actorSkins;

  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("actorMeshRenderers", actorMeshRenderers); }
};

}  // namespace game
