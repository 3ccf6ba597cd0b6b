#pragma once
/// An SDL window with the OpenGL 3.3 core context the renderer draws with, made current. SDL's
/// video subsystem must be up for as long as it is open; closing destroys the context (telling
/// GpuContext first, while it is still current) and then the window.
#include <SDL.h>

#include <string>

#include "engine/core/NonCopyable.h"

namespace rk {

class SdlGlWindow : NonCopyable {
 public:
  SdlGlWindow() = default;
  ~SdlGlWindow() { Close(); }

  /// Opens the window (SDL_CreateWindow's position, size and flags; SDL_WINDOW_OPENGL is added)
  /// and its context. On failure `error` says what failed and why; what was made so far stays
  /// until Close.
  bool Open(const char* title, int x, int y, int width, int height, Uint32 flags, std::string& error);
  void Close();

  [[nodiscard]] SDL_Window* window() const { return window_; }
  [[nodiscard]] SDL_GLContext context() const { return context_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace rk
