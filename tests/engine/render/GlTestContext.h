/*
 * Starts video, window and context in the constructor, stopping at the first failure with SDL's
 * message kept in error(); the destructor undoes only the steps that succeeded, in reverse.
 * Callers must check ok() before they use GL or Swap().
 */
#pragma once
// An offscreen SDL window with a GL 3.3 core context for render tests.
#include <SDL.h>

#include <string>

#include "engine/render/GpuContext.h"

namespace rk::test {

class GlTestContext {
 public:
  GlTestContext(int width, int height) {
    // Must be set before the video subsystem starts, which is when the driver is chosen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("SDL video: ") + SDL_GetError();
      return;
    }
    videoInit_ = true;
    // These attributes only affect windows and contexts created afterwards.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!window_) {
      error_ = std::string("window: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = std::string("GL 3.3 core context: ") + SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // No waiting for vertical sync, which would otherwise cap measured frame rates.
    SDL_GL_SetSwapInterval(0);
    GpuContext::Created();
  }
  ~GlTestContext() {
    if (context_) {
      // Announced before deletion, while the context still exists.
      GpuContext::Destroyed();
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  [[nodiscard]] bool ok() const { return context_ != nullptr; }
  [[nodiscard]] const std::string& error() const { return error_; }
  void Swap() { SDL_GL_SwapWindow(window_); }

 private:
  bool videoInit_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

}  // namespace rk::test
