#pragma once
/// Draws its object's MeshFilter mesh with a material.
///
/// Renderers that share a mesh and a material are drawn together in one instanced call, so
/// prefer sharing materials (and per-renderer `tint`) over one material per object.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace rk {

class MeshRenderer : public Component {
  RK_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MaterialPtr material) : sharedMaterial(std::move(material)) {}
  MeshRenderer(const MeshRenderer& other);

  MaterialPtr sharedMaterial;
  Color tint{1.0f};  ///< multiplies the material colour for this renderer only

  /// This renderer's own copy of its material, made on first use (changing it changes only
  /// this renderer). Makes a default lit material if there is none.
  [[nodiscard]] Material& material();
  void SetMaterial(MaterialPtr m) {
    sharedMaterial = std::move(m);
    ownsInstance_ = false;
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool ownsInstance_ = false;  ///< sharedMaterial is this renderer's private copy
};

}  // namespace rk
