#pragma once
/// How the app runs: with a window or headless, its size, and when to stop.
#include <functional>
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
  /// What a screenshot run does with its frames, asked after every frame when set: until it says
  /// Draw the frames run without being drawn (the game the same, only faster); Capture makes the
  /// frame just run, which it only says of a drawn one, the screenshot and the last frame.
  enum class Shot { Skip, Draw, Capture };
  std::function<Shot()> shotFrame;
  bool stats = false;       ///< print frame-time statistics at the end of the run
  /// Desktop window only: developer panels (Dear ImGui calls) drawn over every drawn frame, the
  /// screenshot's included; the panels take the pointer and keys while over them. Headless runs
  /// and the browser ignore it.
  std::function<void()> overlay;
  /// Each frame advances the game by this much instead of the real frame time, so a seeded run
  /// replays exactly (0: real frame time): every animation frame in the browser; on the desktop
  /// an offscreen seeded run, whose frames are then not paced either.
  float fixedFrameSeconds = 0.0f;
};

}  // namespace rk
