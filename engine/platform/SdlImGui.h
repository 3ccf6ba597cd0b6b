#pragma once
/// Dear ImGui on the SDL window and its GL context, for the developer panels (desktop only).
#include <functional>

#include "engine/core/NonCopyable.h"

union SDL_Event;
struct SDL_Window;

namespace rk {

class SdlImGui : NonCopyable {
 public:
  /// Makes the ImGui context and its SDL and OpenGL 3 backends for the window's current context.
  SdlImGui(SDL_Window* window, void* glContext);
  ~SdlImGui();

  /// Gives ImGui the event; true when the panels take it (the game should not see it).
  [[nodiscard]] bool Event(const SDL_Event& event);
  /// Builds the panels with `panels` and draws them over the default framebuffer.
  void Draw(const std::function<void()>& panels);
};

}  // namespace rk
