#pragma once
/// The engine's clocks: scaled and unscaled frame time, game time, the physics step.
#include <cstdint>

namespace rk {

struct Time {
  float deltaTime = 0.0f;          ///< scaled frame time; the step length inside the physics phase
  float unscaledDeltaTime = 0.0f;  ///< real frame time (capped), ignoring the time scale
  double time = 0.0;               ///< game time: scaled seconds since start-up
  double unscaledTime = 0.0;       ///< real seconds since start-up
  float timeScale = 1.0f;
  float fixedDeltaTime = 1.0f / 60.0f;  ///< physics step length in game seconds; changeable
  float maximumDeltaTime = 1.0f / 3.0f; ///< cap on a frame's real time
  std::uint64_t frameCount = 0;
  std::uint64_t physicsStepCount = 0;
  int targetFrameRate = -1;  ///< -1: as fast as the platform presents
  int vSyncCount = 1;        ///< 0: vertical sync off
  bool inPhysicsStep = false;
};

/// Size of the screen (or window) in pixels.
struct Screen {
  int width = 720;
  int height = 1280;
  /// The edges the screen-space UI keeps clear of, in pixels: a phone's notch, rounded corners
  /// and home bar (the browser's safe-area insets). The 3D view still fills the whole screen.
  struct Insets {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
  } safeArea;
};

}  // namespace rk
