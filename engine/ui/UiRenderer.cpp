#include "engine/ui/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <cstddef>
#include <vector>

#include "engine/render/GpuContext.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace rk {
namespace {

// GLSL ES 3.00 subset; the shared program builder adds the version line.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uSdf;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  if (uSdf == 1) {
    // Glyph distance field: 0.5 is the outline; smooth over about a pixel on screen.
    float d = t.a;
    float w = max(fwidth(d) * 0.7, 0.001);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else {
    fragColor = t * vColor;
  }
}
)";

}  // namespace

struct UiRenderer::Gpu {
  std::uint64_t generation = 0;
  ShaderProgram program;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLint screen = -1, texture = -1, sdf = -1;
  std::size_t indexQuads = 0;  ///< quads the index buffer covers
  std::size_t vertexCapacity = 0;

  ~Gpu() {
    if (!GpuContext::Owns(generation)) return;  // the context took them along
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
  }
};

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

void UiRenderer::ReleaseGpuResources() { gpu_.reset(); }

bool UiRenderer::EnsureGpu() {
  if (gpu_ && !GpuContext::Owns(gpu_->generation)) {
    gpu_->generation = 0;  // made in a context that is gone: forget, do not delete
    gpu_.reset();
  }
  if (gpu_) return true;
  if (!error_.empty()) return false;
  auto g = std::make_unique<Gpu>();
  g->generation = GpuContext::generation();
  if (!g->program.Build("", kVertex, kFragment)) {
    error_ = "UI shader: " + g->program.error();
    g->generation = 0;
    return false;
  }
  const GLuint program = g->program.handle();
  g->screen = glGetUniformLocation(program, "uScreen");
  g->texture = glGetUniformLocation(program, "uTexture");
  g->sdf = glGetUniformLocation(program, "uSdf");

  glGenVertexArrays(1, &g->vao);
  glGenBuffers(1, &g->vbo);
  glGenBuffers(1, &g->ebo);
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
  glBindVertexArray(0);
  gpu_ = std::move(g);
  return true;
}

const UiMesh& UiRenderer::BuildDrawList(Engine& engine) {
  Canvas::ForceUpdateCanvases(engine);
  Canvas::RootCanvases(engine, canvases_);
  // A font atlas that grows while the list is built moves every glyph's texture coordinates:
  // build once more so that the whole frame agrees.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::uint64_t generation = Font::atlasGeneration();
    mesh_.Clear();
    stats_ = Stats{};
    stats_.canvases = static_cast<int>(canvases_.size());
    for (Canvas* c : canvases_) {
      graphics_.clear();
      c->CollectGraphics(graphics_);
      for (const CanvasGraphic& g : graphics_) {
        if (g.alpha <= 0.0f) continue;
        g.graphic->Populate(mesh_, g.alpha);
        ++stats_.graphics;
      }
    }
    if (generation == Font::atlasGeneration()) break;
  }
  stats_.quads = static_cast<int>(mesh_.quadCount());
  return mesh_;
}

void UiRenderer::Render() {
  Engine& engine = Engine::Get();
  BuildDrawList(engine);
  Font::FlushAtlases();
  if (mesh_.quadCount() == 0 || !GpuContext::alive() || !EnsureGpu()) return;
  Gpu& g = *gpu_;
  const Screen& screen = engine.screen();

  glViewport(0, 0, screen.width, screen.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.program.handle());
  glUniform2f(g.screen, static_cast<float>(screen.width), static_cast<float>(screen.height));
  glUniform1i(g.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.vao);

  const auto& vertices = mesh_.vertices();
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  if (vertices.size() > g.vertexCapacity) {
    g.vertexCapacity = vertices.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexCapacity * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data());
  if (mesh_.quadCount() > g.indexQuads) {
    g.indexQuads = mesh_.quadCount() * 2;
    std::vector<std::uint32_t> indices;
    indices.reserve(g.indexQuads * 6);
    for (std::uint32_t q = 0; q < g.indexQuads; ++q) {
      const std::uint32_t b = q * 4;
      for (std::uint32_t i : {b, b + 1, b + 2, b, b + 2, b + 3}) indices.push_back(i);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }

  int lastSdf = -1;
  for (const UiBatch& b : mesh_.batches()) {
    const Texture* tex = b.texture ? b.texture : Texture::White().get();
    glBindTexture(GL_TEXTURE_2D, tex->GpuHandle());
    const int sdf = b.sdf ? 1 : 0;
    if (sdf != lastSdf) {
      glUniform1i(g.sdf, sdf);
      lastSdf = sdf;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstQuad) * 6u * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  }

  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace rk
