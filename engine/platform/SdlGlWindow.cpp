/*
 * Makes the window, then its GL context, then makes that context current, and undoes this in
 * reverse. Open returns at the first failure and keeps the handles made so far; Close checks each
 * for null, so it also serves after a failed Open or when called twice.
 */
#include "engine/platform/SdlGlWindow.h"

#include <epoxy/gl.h>

#include "engine/render/GpuContext.h"

namespace rk {

bool SdlGlWindow::Open(const char* title, int x, int y, int width, int height, Uint32 flags, std::string& error) {
  // SDL applies these attributes when it creates the window and the context, so they are set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // nothing draws with a stencil: depth tests need not keep one
  window_ = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    error = std::string("cannot use the OpenGL context: ") + SDL_GetError();
    return false;
  }
  // epoxy gives ten times the major version plus the minor, so 3.3 reads 33 and 3.2, at 32, is
  // refused.
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL context is older than 3.3";
    return false;
  }
  GpuContext::Created();
  return true;
}

void SdlGlWindow::Close() {
  if (context_) {
    GpuContext::Destroyed();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace rk
