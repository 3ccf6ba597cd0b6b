/*
 * Draws a frame: readies the GPU side, sorts the enabled cameras, runs a CameraPass for each and
 * then hands over a fixed GL state. When the screen has more pixels than maxScenePixels, the
 * cameras draw into an off-screen buffer between BeginScaledScene and EndScaledScene, which
 * stretches it over the screen. Cameras and previews both end in RenderPass and differ in the View
 * and the mesh list they pass. gpu_ caches the current GL state, which has to match the real one
 * for its setters to work.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraPass.h"
#include "engine/render/FramesInFlight.h"
#include "engine/render/GpuContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RendererGpu.h"

namespace rk {

using rendering::Blend;

Renderer::Renderer(Engine& engine) : engine_(engine) {}

// Defined here because destroying the unique_ptr needs the full Gpu type, which the header only
// declares.
Renderer::~Renderer() = default;

void Renderer::ReleaseGpuResources() { gpu_.reset(); }

// A gpu_ from an earlier context generation is thrown away and rebuilt. After a failed Init both
// gpu_ and error_ stay, so later calls return false without building again until gpu_ is reset.
bool Renderer::EnsureGpu() {
  if (!GpuContext::alive()) return false;
  if (gpu_ && gpu_->generation != GpuContext::generation()) gpu_.reset();  // context was replaced
  if (!gpu_) {
    gpu_ = std::make_unique<Gpu>();
    error_.clear();
    if (!gpu_->Init(error_)) {
      std::fprintf(stderr, "ramkart: %s\n", error_.c_str());
      return true;  // keep the failed state; Render draws nothing but does not retry every frame
    }
  }
  return error_.empty();
}

void Renderer::Render() {
  // Reset before the GPU check, so a frame that cannot draw reports zeros instead of the previous
  // frame's counts.
  stats_ = Stats{};
  if (!EnsureGpu()) return;
  FramesInFlight::CatchUp();
  ++frame_;
  for (StreamBuffer* sb : gpu_->streams()) sb->BeginFrame();
  // At least 1, since RenderPass and RenderPreview read a width of 0 as not set yet.
  viewportWidth_ = std::max(engine_.screen().width, 1);
  viewportHeight_ = std::max(engine_.screen().height, 1);
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  // Other systems may have changed GL state since the last frame, so the cached values no longer
  // count.
  gpu_->ResetStateCache();

  std::vector<Camera*>& cams = gpu_->cameras;
  cams.clear();
  for (Camera* c : engine_.System<RenderRegistry>().cameras)
    if (c->isActiveAndEnabled()) cams.push_back(c);
  // Cameras of equal depth keep their enable order, so which one draws on top does not change
  // between frames.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  stats_.sceneWidth = viewportWidth_;
  stats_.sceneHeight = viewportHeight_;
  if (cams.empty()) {
    // glClear leaves the depth buffer alone while depth writes are off.
    gpu_->SetDepthWrite(true);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    const bool scaled = BeginScaledScene();
    for (Camera* c : cams) RenderCamera(*c);
    if (scaled) EndScaledScene();
  }
  if (frame_ % 240 == 0) gpu_->meshes.Sweep();

  // Leave the documented state for the systems drawing after us.
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The raw calls above go round the cached setters, so the cache is brought in line by hand.
  // Otherwise a later setter could take a stale value for the current one and skip its GL call.
  gpu_->blend = Blend::Alpha;
  gpu_->depthWrite = 1;
  gpu_->cull = 0;
  gpu_->depthTest = 0;
  gpu_->boundTexture = 0;
  gpu_->usedProgram = 0;
}

bool Renderer::BeginScaledScene() {
  const long long budget = settings_.maxScenePixels;
  const long long screenW = viewportWidth_, screenH = viewportHeight_;
  if (budget <= 0 || screenW * screenH <= budget) return false;
  // The root spreads the pixel ratio over both sides. For 1920x1080 and a budget of 518400 the
  // ratio is 0.25 and the scale 0.5, giving 960x540. The casts round down so as not to exceed the
  // budget.
  const double scale = std::sqrt(static_cast<double>(budget) / static_cast<double>(screenW * screenH));
  const int w = std::max(1, static_cast<int>(static_cast<double>(screenW) * scale));
  const int h = std::max(1, static_cast<int>(static_cast<double>(screenH) * scale));
  Gpu& g = *gpu_;
  if (!g.sceneFbo) {
    glGenFramebuffers(1, &g.sceneFbo);
    glGenTextures(1, &g.sceneColor);
    glGenRenderbuffers(1, &g.sceneDepth);
  }
  // Bound before the size check because the attachments and the completeness query act on the
  // bound frame buffer.
  glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
  if (w != g.sceneWidth || h != g.sceneHeight) {
    // A texture, not a render buffer: stretching it with a drawn triangle is cheaper than a blit.
    glBindTexture(GL_TEXTURE_2D, g.sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, g.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.sceneDepth);
    g.sceneWidth = w;
    g.sceneHeight = h;
    // Asked once a size: the browser answers it only after the GPU has caught up.
    g.sceneComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!g.sceneComplete) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);  // draw at the full size rather than not at all
    return false;
  }
  // From here to EndScaledScene the viewport fields hold the reduced size, not the screen's.
  viewportWidth_ = w;
  viewportHeight_ = h;
  glViewport(0, 0, w, h);
  stats_.sceneWidth = w;
  stats_.sceneHeight = h;
  return true;
}

void Renderer::EndScaledScene() {
  Gpu& g = *gpu_;
  viewportWidth_ = std::max(engine_.screen().width, 1);
  viewportHeight_ = std::max(engine_.screen().height, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  const Gpu::Program* p = g.Get(rendering::ProgramKind::Upscale, 0);
  // The screen's frame buffer and viewport are already back, so whatever draws next does not land
  // in the off-screen buffer.
  if (!p->ok) return;
  // One triangle over the whole screen, every pixel written: nothing to blend, test or clear.
  glDisable(GL_BLEND);
  // These direct calls leave the state cache behind; the block at the end of Render sets both GL
  // and cache again.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(p->shader.handle());
  glUniform1i(p->shader.location(Uniform::Texture), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.sceneColor);
  // The core profile refuses to draw without a bound vertex array, even when no attribute is read.
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The screen's depth is left as it is: the UI draws without depth testing, and a preview
  // clears the depth of its own rectangle.
}

void Renderer::RenderCamera(Camera& cam) {
  View v;
  v.position = cam.transform().position();
  v.rotation = cam.transform().rotation();
  v.projection = cam.projectionMatrix();
  v.clearFlags = cam.clearFlags;
  v.backgroundColor = cam.backgroundColor;
  v.cullingMask = cam.cullingMask;
  RenderPass(v, nullptr);
}

void Renderer::CollectPreviewMeshes(const GameObject& root, std::vector<MeshRenderer*>& out) {
  // Covers the ancestors once; the walk then needs only activeSelf, and an inactive object cuts
  // off everything below it.
  if (!root.activeInHierarchy()) return;
  // A lambda cannot name itself inside its own body, so it is passed to itself for the recursion.
  auto walk = [&out](const Transform& t, auto& self) -> void {
    const GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    if (auto* mr = go.GetComponent<MeshRenderer>(); mr && mr->enabled()) out.push_back(mr);
    for (const Transform* child : t.children()) self(*child, self);
  };
  walk(root.transform(), walk);
}

void Renderer::RenderPreview(const View& view, const GameObject& root, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || !EnsureGpu()) return;
  std::vector<MeshRenderer*>& only = gpu_->previewMeshes;
  only.clear();
  CollectPreviewMeshes(root, only);
  if (viewportWidth_ == 0) {
    viewportWidth_ = std::max(engine_.screen().width, 1);
    viewportHeight_ = std::max(engine_.screen().height, 1);
  }
  gpu_->ResetStateCache();
  glViewport(x, y, width, height);
  // glClear ignores the viewport but respects the scissor box, which keeps the pass's clear inside
  // the rectangle.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  RenderPass(view, &only);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, viewportWidth_, viewportHeight_);
}

void Renderer::RenderPass(const View& view, const std::vector<MeshRenderer*>* only) {
  if (!EnsureGpu()) return;
  // Previews count here as well.
  ++stats_.cameras;
  // Still 0 when a camera is drawn before the first Render, so the screen size and state are set
  // up here.
  if (viewportWidth_ == 0) {
    viewportWidth_ = std::max(engine_.screen().width, 1);
    viewportHeight_ = std::max(engine_.screen().height, 1);
    glViewport(0, 0, viewportWidth_, viewportHeight_);
    gpu_->ResetStateCache();
  }
  CameraPass pass(*gpu_, stats_, settings_, engine_.System<RenderRegistry>(), view, only, engine_.time().time, frame_);
  pass.Draw();
}

}  // namespace rk
