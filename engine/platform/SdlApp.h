#pragma once
/// The windowed app: an SDL2 window with a GL 3.3 core context, running the engine's frames
/// with the renderer on until the window closes (or the frame budget of the options is spent).
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/AppOptions.h"

namespace rk {

class SdlApp {
 public:
  /// Runs the frame loop. Adds the Renderer system when the engine has none (add it yourself,
  /// before systems that draw over the scene, to control the order). Returns the exit status:
  /// 0, or 1 when no window or GL context could be made or the screenshot could not be written
  /// (the reason is printed on standard error and kept in error()).
  int Run(Engine& engine, const AppOptions& options);

  /// Frame timing of the last run.
  struct RunStats {
    long long frames = 0;
    double averageFrameMs = 0.0;  ///< wall time between frames, pacing included
    double averageWorkMs = 0.0;   ///< input, update, render and present, without pacing
    double steadyWorkMs = 0.0;    ///< the same, leaving out the frames that load a scene
  };
  [[nodiscard]] const RunStats& runStats() const { return stats_; }
  /// Why the last run failed, if it did.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  RunStats stats_;
  std::string error_;
};

}  // namespace rk
