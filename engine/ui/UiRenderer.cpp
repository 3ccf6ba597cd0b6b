/*
 * Turns the frame's canvases into one list of quads and draws it with GL. BuildDrawList lays out
 * the canvases and fills mesh_ and segments_ without any GL call; Render then flushes the font
 * atlases, makes the GL objects if needed, uploads all vertices at once and walks the segments in
 * order. A segment holds a range of batch indices into mesh_, and a batch a range of quads, so
 * both lists belong together and are replaced together by the next build.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <array>
#include <cstddef>
#include <vector>

#include <algorithm>
#include <glm/ext/matrix_clip_space.hpp>

#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModelPreview.h"

namespace rk {
namespace {

// GLSL ES 3.00 subset; the shared program builder adds the version line.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uToClip * vec4(aPosition, 0.0, 1.0);
}
)";

// Plain colour, images and glyphs are three programs rather than branches: a software rasteriser
// pays for every line of a shader on every pixel, and plain quads (panels, tag backgrounds, the
// advert's band) need no texture sample at all.
constexpr const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if defined(SDF)
  // Glyph distance field: 0.5 is the outline; smooth over about a pixel on screen.
  float d = texture(uTexture, vUv).a;
  float w = max(fwidth(d) * 0.7, 0.001);
  fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
#elif defined(IMAGE)
  fragColor = texture(uTexture, vUv) * vColor;
#else
  fragColor = vColor;  // the white texture: what an image would give, without the sample
#endif
}
)";

/// The program a batch draws with, an index into UiRenderer::Gpu::programs.
enum class UiProgram : std::size_t { Plain, Image, Glyph, Count };
// Indexed by UiProgram, so the order here must follow the enum. Each entry selects one branch of
// kFragment.
constexpr std::array<const char*, static_cast<std::size_t>(UiProgram::Count)> kProgramDefines = {
    "", "#define IMAGE\n", "#define SDF\n"};

// The sdf flag is tested first, so a distance-field batch without a texture still uses the glyph
// program.
UiProgram ProgramFor(const UiBatch& b) {
  if (b.sdf) return UiProgram::Glyph;
  return b.texture ? UiProgram::Image : UiProgram::Plain;
}

}  // namespace

// The GL objects together with the context generation they were made in. A generation of 0 tells
// the destructor to leave them alone.
struct UiRenderer::Gpu {
  std::uint64_t generation = 0;
  struct Program {
    ShaderProgram program;
    GLint toClip = -1, texture = -1;
  };
  std::array<Program, static_cast<std::size_t>(UiProgram::Count)> programs;  ///< by UiProgram
  GLuint vao = 0, ebo = 0;
  StreamBuffer vertices{GL_ARRAY_BUFFER};  ///< the frame's quads, all in one upload
  std::size_t indexQuads = 0;  ///< quads the index buffer covers (it never changes otherwise)

  ~Gpu() {
    if (!GpuContext::Owns(generation)) return;  // the context took them along
    vertices.Release();
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
  }
};

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

void UiRenderer::ReleaseGpuResources() { gpu_.reset(); }

// Returns true once the GL objects exist in the present context. A shader failure is remembered in
// error_, so later frames return false at once instead of compiling again.
bool UiRenderer::EnsureGpu() {
  if (gpu_ && !GpuContext::Owns(gpu_->generation)) {
    gpu_->generation = 0;  // made in a context that is gone: forget, do not delete
    gpu_.reset();
  }
  if (gpu_) return true;
  if (!error_.empty()) return false;
  auto g = std::make_unique<Gpu>();
  g->generation = GpuContext::generation();
  for (std::size_t i = 0; i < g->programs.size(); ++i) {
    Gpu::Program& p = g->programs[i];
    if (!p.program.Build(kProgramDefines[i], kVertex, kFragment)) {
      error_ = "UI shader: " + p.program.error();
      // The vertex array and buffers are not created yet, so the destructor has nothing to delete.
      g->generation = 0;
      return false;
    }
    p.toClip = glGetUniformLocation(p.program.handle(), "uToClip");
    // The plain program never samples uTexture, so its location can be -1; GL ignores a
    // glUniform1i to that location.
    p.texture = glGetUniformLocation(p.program.handle(), "uTexture");
  }

  glGenVertexArrays(1, &g->vao);
  glGenBuffers(1, &g->ebo);
  g->vertices.Create();
  glBindVertexArray(g->vao);
  // The vertex buffer and its offset are given each frame.
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  // The element buffer binding is stored in the vertex array, so it must be made while vao is
  // bound. Render relies on this when it fills and draws from the index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
  glBindVertexArray(0);
  gpu_ = std::move(g);
  return true;
}

// Turns the batches added since segmentStart_ into a segment; the end is exclusive. With
// segmentStart_ 3 and 5 batches it stores 3 to 5 and the next segment starts at 5. Without new
// batches nothing is stored.
void UiRenderer::CloseSegment(const Canvas* canvas, const Mat4& toClip, bool depthTest) {
  const std::uint32_t end = mesh_.batchCount();
  if (end > segmentStart_) segments_.push_back(UiSegment{segmentStart_, end, toClip, depthTest, canvas, nullptr});
  segmentStart_ = end;
  // Otherwise a following quad with the same texture would join the last batch of the closed
  // segment and be drawn with that segment's matrix.
  mesh_.Break();
}

void UiRenderer::BuildWorldCanvases(Engine& engine) {
  Canvas::WorldCanvases(engine, worldCanvases_);
  worldOrder_.clear();
  for (Canvas* c : worldCanvases_) {
    const Camera* cam = c->viewCamera();
    if (!cam) continue;
    const Transform& ct = cam->transform();
    // Distance along the camera's forward axis, not straight-line distance.
    const float depth = glm::dot(c->transform().position() - ct.position(), ct.rotation() * Vec::Forward);
    if (depth <= 0.0f) continue;  // behind the camera: nothing of it can show
    worldOrder_.push_back({c, cam, depth});
  }
  // Farthest first, so a nearer tag covers a farther one where they overlap.
  std::stable_sort(worldOrder_.begin(), worldOrder_.end(),
                   [](const WorldOrder& a, const WorldOrder& b) { return a.depth > b.depth; });
  for (const WorldOrder& w : worldOrder_) {
    const Mat4 toWorld = w.canvas->transform().localToWorldMatrix();
    // Vertices keep only x and y, so world positions are brought back into the canvas's own plane
    // here; toClip below applies toWorld again to place them in the scene.
    mesh_.SetPlane(glm::inverse(toWorld));
    graphics_.clear();
    w.canvas->CollectGraphics(graphics_);
    for (const CanvasGraphic& g : graphics_) {
      if (g.alpha <= 0.0f || g.graphic->kind() == GraphicKind::Model) continue;
      g.graphic->Populate(mesh_, g.alpha);
      ++stats_.graphics;
    }
    const Mat4 toClip = w.camera->projectionMatrix() * w.camera->worldToCameraMatrix() * toWorld;
    CloseSegment(w.canvas, toClip, true);
    ++stats_.worldCanvases;
  }
  // The screen canvases go into the same mesh next and must not pass through the last world
  // canvas's matrix.
  mesh_.ClearPlane();
}

const UiMesh& UiRenderer::BuildDrawList(Engine& engine) {
  Canvas::ForceUpdateCanvases(engine);
  Canvas::RootCanvases(engine, canvases_);
  const Screen& screen = engine.screen();
  // A width or height of 0 is raised to 1, since the projection divides by both.
  const Mat4 screenToClip = glm::ortho(0.0f, static_cast<float>(std::max(screen.width, 1)), 0.0f,
                                       static_cast<float>(std::max(screen.height, 1)), -1.0f, 1.0f);
  // A font atlas that grows while the list is built moves every glyph's texture coordinates:
  // build once more so that the whole frame agrees.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Compared again after the build: if unchanged, the texture coordinates all agree and the loop
    // ends. Everything filled below is reset first, so a repeated attempt does not count or draw
    // twice. The third attempt's list is kept in any case.
    const std::uint64_t generation = Font::atlasGeneration();
    mesh_.Clear();
    segments_.clear();
    segmentStart_ = 0;
    stats_ = Stats{};
    BuildWorldCanvases(engine);
    stats_.canvases = static_cast<int>(canvases_.size());
    for (Canvas* c : canvases_) {
      graphics_.clear();
      c->CollectGraphics(graphics_);
      for (const CanvasGraphic& g : graphics_) {
        if (g.alpha <= 0.0f) continue;
        if (g.graphic->kind() == GraphicKind::Model) {
          const auto* preview = static_cast<const ModelPreview*>(g.graphic);
          // Ends the run of quads before the preview, so those draw beneath it and later ones
          // above it.
          CloseSegment(c, screenToClip, false);
          UiSegment s;
          s.firstBatch = s.endBatch = segmentStart_;
          s.canvas = c;
          s.preview = preview;
          segments_.push_back(s);
          ++stats_.previews;
          continue;
        }
        g.graphic->Populate(mesh_, g.alpha);
        ++stats_.graphics;
      }
      CloseSegment(c, screenToClip, false);
    }
    if (generation == Font::atlasGeneration()) break;
  }
  stats_.quads = static_cast<int>(mesh_.quadCount());
  return mesh_;
}

void UiRenderer::Render() {
  Engine& engine = Engine::Get();
  BuildDrawList(engine);
  // Comes after the build, since filling the list can change the atlases, and before any batch
  // samples them.
  Font::FlushAtlases();
  if (segments_.empty() || !GpuContext::alive() || !EnsureGpu()) return;
  Gpu& g = *gpu_;
  const Screen& screen = engine.screen();

  const auto& vertices = mesh_.vertices();
  // Sets the state all UI batches share. It runs again after each preview, which draws through the
  // 3D renderer in between.
  auto bindUi = [&] {
    glViewport(0, 0, screen.width, screen.height);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);  // world canvases test against the scene but never hide one another
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.vao);
  };
  bindUi();
  g.vertices.BeginFrame();
  if (!vertices.empty()) {
    const std::size_t base = g.vertices.Write(vertices.data(), vertices.size() * sizeof(UiVertex));
    // Write returns the byte offset of this frame's data, so the attribute pointers are set anew
    // each frame: with base 4000, a field at offset 8 is read from 4008.
    auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), at(offsetof(UiVertex, color)));
  }
  // The index pattern depends only on the quad number, so the buffer is refilled only when it is
  // too small. Growing to twice the need makes that rare: 100 quads reserve room for 200, or 1200
  // indices.
  if (mesh_.quadCount() > g.indexQuads) {
    g.indexQuads = mesh_.quadCount() * 2;
    std::vector<std::uint32_t> indices;
    indices.reserve(g.indexQuads * 6);
    for (std::uint32_t q = 0; q < g.indexQuads; ++q) {
      const std::uint32_t b = q * 4;
      // Two triangles sharing the diagonal from corner 0 to corner 2; quad 2 gives 8, 9, 10 and 8,
      // 10, 11.
      for (std::uint32_t i : {b, b + 1, b + 2, b, b + 2, b + 3}) indices.push_back(i);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }

  Renderer* renderer = engine.GetSystem<Renderer>();
  // -1 matches no program or depth state, so the first batch sets both.
  int lastProgram = -1;
  int lastDepth = -1;
  for (const UiSegment& seg : segments_) {
    if (seg.preview) {
      if (!renderer) continue;
      seg.preview->Render(*renderer);
      bindUi();
      lastProgram = lastDepth = -1;
      continue;
    }
    const int depth = seg.depthTest ? 1 : 0;
    if (depth != lastDepth) {
      if (depth) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      lastDepth = depth;
    }
    // A uniform belongs to its program, and each segment has its own matrix, so it is sent again
    // after a change of either.
    bool toClipSet = false;  // on the program in use
    for (std::uint32_t i = seg.firstBatch; i < seg.endBatch; ++i) {
      const UiBatch& b = mesh_.batches()[i];
      const auto which = static_cast<int>(ProgramFor(b));
      const Gpu::Program& p = g.programs[static_cast<std::size_t>(which)];
      if (which != lastProgram) {
        glUseProgram(p.program.handle());
        glUniform1i(p.texture, 0);
        lastProgram = which;
        toClipSet = false;
      }
      if (!toClipSet) {
        glUniformMatrix4fv(p.toClip, 1, GL_FALSE, &seg.toClip[0][0]);
        toClipSet = true;
      }
      if (which != static_cast<int>(UiProgram::Plain)) {
        // Image batches always have a texture, so the white one serves only glyph batches without
        // any.
        const Texture* tex = b.texture ? b.texture : Texture::White().get();
        glBindTexture(GL_TEXTURE_2D, tex->GpuHandle());
      }
      // The last argument is a byte offset into the index buffer: firstQuad 10 starts at 10 * 6 *
      // 4 = 240.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstQuad) * 6u * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
    }
  }

  glDisable(GL_DEPTH_TEST);
  // Depth clears obey the depth mask too, so leaving it off would keep a later glClear from
  // resetting the depth buffer.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace rk
