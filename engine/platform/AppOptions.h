#pragma once
/// How the app runs: with a window or headless, its size, and when to stop.
#include <string>

namespace rk {

struct AppOptions {
  bool headless = false;    ///< no window, no audio device, fixed 1/60 s frames
  bool offscreen = false;   ///< render without a display (SDL's offscreen video driver)
  bool fullscreen = false;
  int width = 720;
  int height = 1280;
  long long frames = -1;    ///< stop after this many frames; -1 runs until quit
  std::string screenshotPath;  ///< write the last frame as PNG at the end of the run
  bool stats = false;       ///< print frame-time statistics at the end of the run
  /// In the browser: each animation frame advances the game by this much instead of the real
  /// frame time, so a seeded run replays exactly there too (0: real frame time).
  float fixedFrameSeconds = 0.0f;
};

}  // namespace rk
