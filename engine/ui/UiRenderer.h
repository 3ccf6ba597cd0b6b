#pragma once
/// Draws every canvas over the 3D scene: first the world-space canvases, farthest first and
/// tested against the scene's depth, then all graphics of all screen-space root canvases in
/// order, as textured quads batched by texture, through one small GL program. A ModelPreview
/// among the graphics draws its model at its place in that order.
///
/// Added by the app after the 3D renderer (systems render in the order they were added). GL
/// objects are made on the first Render, which needs a current context; BuildDrawList works
/// without one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiMesh.h"

namespace rk {

class ModelPreview;

/// A run of the frame's batches drawn with one transform, or one preview drawn between runs.
struct UiSegment {
  std::uint32_t firstBatch = 0, endBatch = 0;
  Mat4 toClip{1.0f};                  ///< quad positions to clip space
  bool depthTest = false;             ///< a world-space canvas: hidden behind the scene
  const Canvas* canvas = nullptr;
  const ModelPreview* preview = nullptr;  ///< set: this segment is the preview, no batches
};

class UiRenderer : public EngineSystem {
 public:
  UiRenderer();
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void Render() override;
  /// Lays out the canvases and fills the frame's quads, in draw order.
  const UiMesh& BuildDrawList(Engine& engine);
  /// The frame's draw order, as of the last BuildDrawList.
  [[nodiscard]] const std::vector<UiSegment>& segments() const { return segments_; }
  /// Frees the GL objects; call while the context is still current.
  void ReleaseGpuResources();

  struct Stats {
    int canvases = 0;
    int worldCanvases = 0;
    int previews = 0;
    int graphics = 0;
    int quads = 0;
    int drawCalls = 0;
  };
  [[nodiscard]] const Stats& stats() const { return stats_; }
  /// Empty while drawing works; otherwise why not (a shader that failed to build).
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  struct Gpu;
  [[nodiscard]] bool EnsureGpu();

  void BuildWorldCanvases(Engine& engine);
  void CloseSegment(const Canvas* canvas, const Mat4& toClip, bool depthTest);

  UiMesh mesh_;
  std::vector<UiSegment> segments_;
  std::uint32_t segmentStart_ = 0;  ///< first batch of the segment being filled
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> worldCanvases_;
  struct WorldOrder {
    Canvas* canvas;
    const Camera* camera;
    float depth;
  };
  std::vector<WorldOrder> worldOrder_;
  std::vector<CanvasGraphic> graphics_;
  std::unique_ptr<Gpu> gpu_;
  Stats stats_;
  std::string error_;
};

}  // namespace rk
