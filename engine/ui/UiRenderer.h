#pragma once
/// Draws every canvas over the 3D scene: all graphics of all root canvases, in order, as
/// textured quads batched by texture, through one small GL program.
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

class UiRenderer : public EngineSystem {
 public:
  UiRenderer();
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void Render() override;
  /// Lays out the canvases and fills the frame's quads, in draw order.
  const UiMesh& BuildDrawList(Engine& engine);
  /// Frees the GL objects; call while the context is still current.
  void ReleaseGpuResources();

  struct Stats {
    int canvases = 0;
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

  UiMesh mesh_;
  std::vector<Canvas*> canvases_;
  std::vector<CanvasGraphic> graphics_;
  std::unique_ptr<Gpu> gpu_;
  Stats stats_;
  std::string error_;
};

}  // namespace rk
