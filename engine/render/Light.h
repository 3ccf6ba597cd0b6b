#pragma once
/// The sun: a directional light shining along its object's forward (+z) axis.
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"

namespace rk {

class Light : public Component {
  RK_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;

  /// The direction the light travels, in world space.
  [[nodiscard]] Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rk
