/*
 * Feeds SDL events to one ImGui context and draws its panels over the finished frame. The context
 * is made before the two backends and destroyed after them, because they keep their state in it.
 * Event and Draw both work on ImGui's current context, which the constructor sets.
 */
#include "engine/platform/SdlImGui.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace rk {

SdlImGui::SdlImGui(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the panels open where the inspector puts them, every run
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  ImGui_ImplOpenGL3_Init("#version 330 core");
}

SdlImGui::~SdlImGui() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// ImGui sees the event whatever the answer is. The capture flags are worked out in NewFrame, so
// the answer reflects the panels as of the last Draw.
bool SdlImGui::Event(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void SdlImGui::Draw(const std::function<void()>& panels) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  panels();
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The backend blends alpha like colour; the frame stays opaque (screenshots keep no holes).
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The mask is GL state that outlasts this call and limits glClear too; left as it was, later
  // frames could not write alpha.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace rk
