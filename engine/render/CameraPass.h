#pragma once
/// One camera's pass over the scene, step by step: the camera's and the light's shared values,
/// the clear, the meshes in view gathered and grouped into instanced calls, then the opaque
/// meshes, the sky, blob shadows, trails, and transparent meshes with particles far to near.
/// Made and run by Renderer::RenderPass; the state it leaves is the renderer's to tidy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RendererGpu.h"

namespace rk {

class GameObject;
class Material;
class MeshRenderer;
class RenderRegistry;

class CameraPass {
 public:
  /// `only`, when given, is the whole list of meshes drawn (a preview: no sky, fog or effects).
  CameraPass(Renderer::Gpu& gpu, Renderer::Stats& stats, const RenderSettings& settings, RenderRegistry& reg,
             const Renderer::View& view, const std::vector<MeshRenderer*>* only, double now, std::uint64_t frame);
  CameraPass(const CameraPass&) = delete;
  CameraPass& operator=(const CameraPass&) = delete;

  void Draw();

 private:
  using Gpu = Renderer::Gpu;

  [[nodiscard]] bool Sees(const GameObject& go) const;  ///< on a layer of the culling mask
  void SetUpCamera();
  void Clear();
  void GatherMeshes();
  void BatchOpaque();
  void GatherTransparent();
  void BatchTransparent();
  void DrawBatch(const Gpu::Batch& b);
  void DrawOpaque();
  void DrawSky();
  void DrawShadows();
  void DrawTrails();
  void DrawTransparent();

  Gpu& gpu_;
  Renderer::Stats& stats_;
  const RenderSettings& settings_;
  RenderRegistry& reg_;
  const Renderer::View& view_;
  const std::vector<MeshRenderer*>* only_;
  bool world_;  ///< a camera's view of the world, not a preview
  LayerMask cullingMask_;
  double now_;
  std::uint64_t frame_;
  Mat4 viewMatrix_;
  Vec3 camForward_;
  rendering::Frustum frustum_;
  const Material* sky_ = nullptr;   ///< the skybox to draw, when the clear left it to us
  std::size_t opaqueBatches_ = 0;   ///< the batches before these are opaque, the rest transparent
  std::size_t instanceBase_ = 0;    ///< where the frame's instances start in the instance stream
};

}  // namespace rk
