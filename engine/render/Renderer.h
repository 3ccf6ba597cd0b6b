#pragma once
/// The forward renderer: draws what every enabled camera sees, in increasing camera depth.
///
/// Added to the engine by the app before any system that draws over the scene (the canvas UI),
/// since systems render in the order they were added. It needs a current GL 3.3 core (or
/// GLES 3.0) context only inside Render(); it can be added headless, where Render never runs,
/// so game code can always reach the render settings.
///
/// GL state left for the systems that draw after it: viewport = the whole screen, depth test
/// off, depth writes on, face culling off, blending on with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA),
/// polygon offset off, no program, no vertex array, texture unit 0 active with nothing bound.
#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

namespace rk {

class GameObject;
class MeshRenderer;

class Renderer : public EngineSystem {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  [[nodiscard]] RenderSettings& settings() { return settings_; }
  [[nodiscard]] const RenderSettings& settings() const { return settings_; }

  void Render() override;
  /// Draws one camera now into the current frame buffer (Render does every camera).
  void RenderCamera(Camera& camera);

  /// A point of view without a Camera component (a preview's).
  struct View {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Mat4 projection{1.0f};
    Camera::ClearFlags clearFlags = Camera::ClearFlags::DepthOnly;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    LayerMask cullingMask = kAllLayers;
  };
  /// Draws the meshes under `root` (active ones, the root included) from `view` into the
  /// rectangle of the frame buffer at (x, y) of width x height pixels, origin bottom-left. The
  /// clear flags clear that rectangle only. Sky, fog, shadows, trails and particles are left out.
  /// Roots listed in the RenderRegistry's previewRoots are never drawn by the cameras.
  void RenderPreview(const View& view, const GameObject& root, int x, int y, int width, int height);
  /// Frees every GPU object; call while the context is still current, before destroying it.
  void ReleaseGpuResources();

  /// Size of the area drawn last, in pixels (the screen).
  [[nodiscard]] int viewportWidth() const { return viewportWidth_; }
  [[nodiscard]] int viewportHeight() const { return viewportHeight_; }

  /// What the last Render did, for --stats and tests.
  struct Stats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;   ///< meshes drawn (each instance of an instanced call counts)
    int culled = 0;      ///< meshes skipped by the view frustum
    int culledChunks = 0;  ///< parts of large meshes (the road) skipped
    long long triangles = 0;
    int particles = 0;
    int sceneWidth = 0, sceneHeight = 0;  ///< what the cameras drew at (below the screen's size with maxScenePixels)
  };
  [[nodiscard]] const Stats& stats() const { return stats_; }
  /// Empty while the GPU side works; otherwise why it does not (a shader that failed to build).
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  friend class CameraPass;
  struct Gpu;  // RendererGpu.h
  [[nodiscard]] bool EnsureGpu();
  /// With settings().maxScenePixels below the screen's: binds a frame buffer of at most that
  /// many pixels for the cameras and returns true (EndScaledScene stretches it onto the screen).
  [[nodiscard]] bool BeginScaledScene();
  void EndScaledScene();
  /// One pass (a CameraPass); `only`, when given, is the whole list of meshes drawn (a preview).
  void RenderPass(const View& view, const std::vector<MeshRenderer*>* only);
  static void CollectPreviewMeshes(const GameObject& root, std::vector<MeshRenderer*>& out);

  Engine& engine_;
  RenderSettings settings_;
  std::unique_ptr<Gpu> gpu_;
  Stats stats_;
  std::string error_;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace rk
