/*
 * Holds the GL objects behind the renderer: vertex arrays, the shared quad, shader programs and a
 * cache of the current GL state. Init makes the fixed objects and the common programs; other
 * variants are built when Get first meets their key. Use selects a program and sends it the pass's
 * values, while the Set methods and BindTexture skip calls that would change nothing. That works
 * only while the cache is true, so ResetStateCache has to run after other code has touched GL.
 */
#include "engine/render/RendererGpu.h"

#include <cstdio>
#include <utility>

#include "engine/render/GpuContext.h"
#include "engine/render/ShaderSources.h"

namespace rk {

using namespace rendering;

namespace {
std::string Defines(std::uint32_t bits) {
  std::string d;
  if (bits & kTextured) d += "#define TEXTURE\n";
  if (bits & kStars) d += "#define STARS\n";
  return d;
}
}  // namespace

namespace rendering {

// Packs every fog mode into one vector. The first two values form a line in distance, x * d + y,
// that is 1 where the view is clear; the last two are exponents for the plain and the squared
// distance. Values a mode does not use stay neutral.
Vec4 FogCoefficients(bool on, const RenderSettings& s) {
  if (!on) return {0.0f, 1.0f, 0.0f, 0.0f};
  // e^-v equals 2^-(v * log2 e), so the densities are scaled for a base-2 exponential; 0.01
  // becomes about 0.0144.
  constexpr float kLog2e = 1.44269504f;
  switch (s.fogMode) {
    case FogMode::Linear: {
      // With 60 and 320 the span is 260, and the line gives 1 at 60 and 0 at 320. The lower bound
      // avoids dividing by zero when both distances are equal.
      const float span = std::max(s.fogEndDistance - s.fogStartDistance, 1e-4f);
      return {-1.0f / span, s.fogEndDistance / span, 0.0f, 0.0f};
    }
    case FogMode::Exponential: return {0.0f, 1.0f, s.fogDensity * kLog2e, 0.0f};
    case FogMode::ExponentialSquared: return {0.0f, 1.0f, 0.0f, s.fogDensity * s.fogDensity * kLog2e};
  }
  return {0.0f, 1.0f, 0.0f, 0.0f};
}

}  // namespace rendering

void Renderer::Gpu::Release() {
  meshes.Release();
  programs.clear();
  // GL names are plain numbers that a different context may be using for its own objects, so they
  // are deleted only while GpuContext still owns this generation.
  if (GpuContext::Owns(generation)) {
    const unsigned vaos[] = {emptyVao, quadVao, trailVao};
    glDeleteVertexArrays(3, vaos);
    glDeleteBuffers(1, &quadBuffer);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  }
  for (StreamBuffer* sb : streams()) sb->Release();
  sceneFbo = sceneColor = sceneDepth = 0;
  // A stale size would make BeginScaledScene skip attaching storage to a newly made frame buffer.
  sceneWidth = sceneHeight = 0;
  sceneComplete = false;
  emptyVao = quadVao = trailVao = 0;
  quadBuffer = 0;
  generation = 0;
}

bool Renderer::Gpu::Init(std::string& error) {
  // Taken first, so that Release can still match the objects to their context after a failure
  // further down.
  generation = GpuContext::generation();
  glGenVertexArrays(1, &emptyVao);
  for (StreamBuffer* sb : streams()) sb->Create();

  // A unit quad (corners -1..1) for particles and shadows, instance attributes 4..6.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadBuffer);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  // A divisor of 1 advances these once per instance, so all six corners of a quad read the same
  // instance's values.
  for (GLuint a = 4; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  // Trail ribbons: the buffers and their offsets are given per frame.
  glGenVertexArrays(1, &trailVao);
  glBindVertexArray(trailVao);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // Build the programs every scene needs now, so a broken shader shows at once.
  const std::pair<ProgramKind, std::uint32_t> needed[] = {
      {ProgramKind::Mesh, 0},     {ProgramKind::Mesh, kTextured}, {ProgramKind::Sky, 0},
      {ProgramKind::Particle, 0}, {ProgramKind::Shadow, 0},       {ProgramKind::Trail, 0}};
  // Stops at the first failure and passes its message to the caller. Other variants, such as
  // Upscale, wait for their first use.
  for (const auto& [k, bits] : needed) {
    Program* p = Get(k, bits);
    if (!p->ok) {
      error = "renderer: " + p->shader.error();
      return false;
    }
  }
  return true;
}

Renderer::Gpu::Program* Renderer::Gpu::Get(ProgramKind kind, std::uint32_t bits) {
  bits &= kProgramBits;
  // The kind sits above the low eight bits and the flags within them: kind 2 with flags 1 gives
  // 513. Flags beyond eight bits would run into the kind.
  const std::uint32_t key = (static_cast<std::uint32_t>(kind) << 8) | bits;
  auto& slot = programs[key];
  // A program that failed to build stays in the map as well, so its error is printed once and not
  // on every draw.
  if (!slot) {
    slot = std::make_unique<Program>();
    const char* vs = nullptr;
    const char* fs = nullptr;
    switch (kind) {
      case ProgramKind::Mesh: vs = shaders::kMeshVertex, fs = shaders::kMeshFragment; break;
      case ProgramKind::Sky: vs = shaders::kSkyVertex, fs = shaders::kSkyFragment; break;
      case ProgramKind::Particle: vs = shaders::kParticleVertex, fs = shaders::kParticleFragment; break;
      case ProgramKind::Shadow: vs = shaders::kShadowVertex, fs = shaders::kShadowFragment; break;
      case ProgramKind::Trail: vs = shaders::kTrailVertex, fs = shaders::kTrailFragment; break;
      case ProgramKind::Upscale: vs = shaders::kUpscaleVertex, fs = shaders::kUpscaleFragment; break;
    }
    slot->ok = slot->shader.Build(Defines(bits), vs, fs);
    if (!slot->ok) std::fprintf(stderr, "ramkart: renderer: %s\n", slot->shader.error().c_str());
  }
  return slot.get();
}

const ShaderProgram* Renderer::Gpu::Use(ProgramKind kind, std::uint32_t bits) {
  Program* p = Get(kind, bits);
  if (!p->ok) return nullptr;
  const ShaderProgram& s = p->shader;
  if (usedProgram != s.handle()) {
    // glUniform calls write to the program in use, so this has to come before the uploads below.
    glUseProgram(s.handle());
    usedProgram = s.handle();
  }
  // Uniform values stay with their program, so one upload per pass is enough. passStamp has to
  // change whenever the view or light values do, or the program keeps the old ones.
  if (p->stamp != passStamp) {
    p->stamp = passStamp;
    auto set3 = [&](Uniform u, const Vec3& v) {
      // A location below 0 means that this program has no such active uniform.
      if (s.location(u) >= 0) glUniform3f(s.location(u), v.x, v.y, v.z);
    };
    if (s.location(Uniform::ViewProj) >= 0) glUniformMatrix4fv(s.location(Uniform::ViewProj), 1, GL_FALSE, &viewProj[0][0]);
    set3(Uniform::CameraPos, cameraPos);
    set3(Uniform::CameraRight, cameraRight);
    set3(Uniform::CameraUp, cameraUp);
    set3(Uniform::SunDir, sunDir);
    set3(Uniform::SunColor, sunColor);
    set3(Uniform::Ambient, ambient);
    set3(Uniform::FogColor, fogColor);
    if (s.location(Uniform::FogParams) >= 0)
      glUniform4f(s.location(Uniform::FogParams), fogParams.x, fogParams.y, fogParams.z, fogParams.w);
  }
  return &s;
}

void Renderer::Gpu::SetBlend(Blend b) {
  if (b == blend) return;
  if (b == Blend::Off) {
    glDisable(GL_BLEND);
  } else {
    if (blend == Blend::Off) glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: source alpha 0.5 over 1 gives 0.5 + 1
    // * 0.5 = 1, where the colour factors would give 0.75.
    if (b == Blend::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(GL_ONE, GL_ONE);
  }
  blend = b;
}

void Renderer::Gpu::SetDepthWrite(bool on) {
  // The unknown value -1 equals neither 0 nor 1, so the first call after a reset goes through.
  if (depthWrite == static_cast<int>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depthWrite = on;
}

void Renderer::Gpu::SetCull(bool on) {
  if (cull == static_cast<int>(on)) return;
  if (on) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
  cull = on;
}

void Renderer::Gpu::SetDepthTest(bool on) {
  if (depthTest == static_cast<int>(on)) return;
  if (on) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  depthTest = on;
}

void Renderer::Gpu::BindTexture(const TexturePtr& t) {
  const unsigned h = (t ? t : Texture::White())->GpuHandle();
  if (h == boundTexture) return;
  // Binds to the active unit, which ResetStateCache makes unit 0.
  glBindTexture(GL_TEXTURE_2D, h);
  boundTexture = h;
}

void Renderer::Gpu::ResetStateCache() {
  blend = Blend::Alpha;  // force the first SetBlend through
  // Starting from a known Off means the next Alpha or Additive sets its blend function again,
  // whatever was in force before.
  SetBlend(Blend::Off);
  depthWrite = cull = depthTest = -1;
  boundTexture = ~0u;
  usedProgram = ~0u;
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Lets a fragment at the same depth as the stored one pass, which the GL default, GL_LESS, would
  // reject.
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
}

}  // namespace rk
