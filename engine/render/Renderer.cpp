#include "engine/render/Renderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "engine/core/MeshFilter.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/MeshCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/TrailRenderer.h"

namespace rk {

namespace {

enum class ProgramKind : std::uint32_t { Mesh, Sky, Particle, Shadow, Trail };

// What a mesh's look asks of its shader. Only kTextured makes a program of its own (see
// ShaderSources.h); the others are uniforms, and sort the draws so that they change seldom.
constexpr std::uint32_t kLit = 1, kTextured = 2, kVertexColor = 4;
constexpr std::uint32_t kProgramBits = kTextured;

std::string Defines(std::uint32_t bits) { return (bits & kTextured) ? "#define TEXTURE\n" : ""; }

/// The shaders' fog factor clamp(a d + b, 0, 1) * 2^-(c d + e d^2) as (a, b, c, e); see
/// RK_FOG_FUNCTION.
Vec4 FogCoefficients(bool on, const RenderSettings& s) {
  if (!on) return {0.0f, 1.0f, 0.0f, 0.0f};
  constexpr float kLog2e = 1.44269504f;
  switch (s.fogMode) {
    case FogMode::Linear: {
      const float span = std::max(s.fogEndDistance - s.fogStartDistance, 1e-4f);
      return {-1.0f / span, s.fogEndDistance / span, 0.0f, 0.0f};
    }
    case FogMode::Exponential: return {0.0f, 1.0f, s.fogDensity * kLog2e, 0.0f};
    case FogMode::ExponentialSquared: return {0.0f, 1.0f, 0.0f, s.fogDensity * s.fogDensity * kLog2e};
  }
  return {0.0f, 1.0f, 0.0f, 0.0f};
}

struct MeshInstance {
  float model[16];
  float tint[4];
};
static_assert(sizeof(MeshInstance) == 80);

struct ParticleInstance {
  float posSize[4];
  float color[4];
  float velLength[4];
};

struct ShadowInstance {
  float centreRadius[4];
  float normalOpacity[4];
  float softness[4];
};

struct TrailVertex {
  float position[3];
  float uv[2];
  float color[4];
};

/// Six planes (ax + by + cz + d >= 0 inside) taken from a view-projection matrix.
class Frustum {
 public:
  explicit Frustum(const Mat4& vp) {
    const glm::mat4 m = glm::transpose(vp);  // rows of vp
    planes_[0] = m[3] + m[0];
    planes_[1] = m[3] - m[0];
    planes_[2] = m[3] + m[1];
    planes_[3] = m[3] - m[1];
    planes_[4] = m[3] + m[2];
    planes_[5] = m[3] - m[2];
    for (Vec4& p : planes_) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  }
  [[nodiscard]] bool Sphere(const Vec3& c, float r) const {
    for (const Vec4& p : planes_)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }

 private:
  std::array<Vec4, 6> planes_;
};

void CopyMat(float* dst, const Mat4& m) { std::copy(&m[0][0], &m[0][0] + 16, dst); }
void Copy4(float* dst, const Vec4& v) { dst[0] = v.x, dst[1] = v.y, dst[2] = v.z, dst[3] = v.w; }

float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

enum class Blend { Off, Alpha, Additive };

}  // namespace

struct Renderer::Gpu {
  struct Program {
    ShaderProgram shader;
    std::uint64_t stamp = 0;  ///< camera pass whose shared uniforms it holds
    bool ok = false;
  };

  struct MeshItem {
    std::uint32_t bits;
    const Material* material;
    GpuMesh* mesh;
    Mat4 model;
    Color tint;
    float depth;
  };
  struct Batch {
    std::uint32_t bits;
    const Material* material;
    GpuMesh* mesh;
    int first;
    int count;
  };
  struct TransparentItem {
    float depth;
    int meshItem = -1;              ///< index into the transparent meshes, or
    ParticleSystem* particles = nullptr;
    int batch = -1;                 ///< the mesh's draw call
    int particleFirst = 0;          ///< the system's range in the particle buffer
    int particleCount = 0;
  };
  struct TrailGroup {
    const Material* material;
    bool additive;
    int first;
    int count;
  };

  std::uint64_t generation = 0;
  MeshCache meshes;
  std::unordered_map<std::uint32_t, std::unique_ptr<Program>> programs;
  unsigned emptyVao = 0;
  unsigned quadVao = 0, quadBuffer = 0;
  unsigned trailVao = 0;
  // What is written anew every frame.
  StreamBuffer instanceStream{GL_ARRAY_BUFFER}, particleStream{GL_ARRAY_BUFFER}, shadowStream{GL_ARRAY_BUFFER};
  StreamBuffer trailStream{GL_ARRAY_BUFFER}, trailIndexStream{GL_ELEMENT_ARRAY_BUFFER};
  // The smaller frame buffer the cameras draw into under RenderSettings::maxScenePixels.
  unsigned sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;
  bool sceneComplete = false;
  MaterialPtr defaultMaterial = Material::Lit(Color(1.0f));

  // Kept between frames so steady frames allocate nothing.
  std::vector<Camera*> cameras;
  std::vector<MeshItem> opaque, transparent;
  std::vector<Batch> batches;
  std::vector<MeshInstance> instances;
  std::vector<TransparentItem> sorted;
  std::vector<ParticleInstance> particleData;
  std::vector<ShadowInstance> shadowData;
  std::vector<TrailVertex> trailData;
  std::vector<std::uint32_t> trailIndices;
  std::vector<TrailGroup> trailGroups;
  std::vector<const TrailRenderer*> trailOrder;
  std::vector<MeshRenderer*> hidden;          ///< under a preview root: left out of world passes
  std::vector<MeshRenderer*> previewMeshes;   ///< what the preview being drawn shows

  // Cached GL state (reset at the start of each Render: other code may have changed it).
  Blend blend = Blend::Off;
  int depthWrite = -1, cull = -1, depthTest = -1;
  unsigned boundTexture = ~0u;
  unsigned usedProgram = ~0u;
  std::uint64_t passStamp = 0;

  // The shared uniforms of the current camera pass.
  Mat4 viewProj{1.0f};
  Vec3 cameraPos{0.0f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
  Vec3 sunDir{0, -1, 0}, sunColor{0.0f}, ambient{0.5f};
  Vec3 fogColor{1.0f};
  Vec4 fogParams{0, 1, 0, 0};
  bool fog = false;

  ~Gpu() { Release(); }

  void Release() {
    meshes.Release();
    programs.clear();
    if (GpuContext::Owns(generation)) {
      const unsigned vaos[] = {emptyVao, quadVao, trailVao};
      glDeleteVertexArrays(3, vaos);
      glDeleteBuffers(1, &quadBuffer);
      if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
      const unsigned rbs[] = {sceneColor, sceneDepth};
      glDeleteRenderbuffers(2, rbs);
    }
    for (StreamBuffer* sb : streams()) sb->Release();
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
    sceneComplete = false;
    emptyVao = quadVao = trailVao = 0;
    quadBuffer = 0;
    generation = 0;
  }

  bool Init(std::string& error) {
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
    for (const auto& [k, bits] : needed) {
      Program* p = Get(k, bits);
      if (!p->ok) {
        error = "renderer: " + p->shader.error();
        return false;
      }
    }
    return true;
  }

  Program* Get(ProgramKind kind, std::uint32_t bits) {
    bits &= kProgramBits;
    const std::uint32_t key = (static_cast<std::uint32_t>(kind) << 8) | bits;
    auto& slot = programs[key];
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
      }
      slot->ok = slot->shader.Build(Defines(bits), vs, fs);
      if (!slot->ok) std::fprintf(stderr, "ramkart: renderer: %s\n", slot->shader.error().c_str());
    }
    return slot.get();
  }

  /// Binds a program and gives it this camera pass's shared uniforms once.
  const ShaderProgram* Use(ProgramKind kind, std::uint32_t bits) {
    Program* p = Get(kind, bits);
    if (!p->ok) return nullptr;
    const ShaderProgram& s = p->shader;
    if (usedProgram != s.handle()) {
      glUseProgram(s.handle());
      usedProgram = s.handle();
    }
    if (p->stamp != passStamp) {
      p->stamp = passStamp;
      auto set3 = [&](Uniform u, const Vec3& v) {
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

  void SetBlend(Blend b) {
    if (b == blend) return;
    if (b == Blend::Off) {
      glDisable(GL_BLEND);
    } else {
      if (blend == Blend::Off) glEnable(GL_BLEND);
      if (b == Blend::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else glBlendFunc(GL_ONE, GL_ONE);
    }
    blend = b;
  }
  void SetDepthWrite(bool on) {
    if (depthWrite == static_cast<int>(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    depthWrite = on;
  }
  void SetCull(bool on) {
    if (cull == static_cast<int>(on)) return;
    if (on) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    cull = on;
  }
  void SetDepthTest(bool on) {
    if (depthTest == static_cast<int>(on)) return;
    if (on) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    depthTest = on;
  }
  void BindTexture(const TexturePtr& t) {
    const unsigned h = (t ? t : Texture::White())->GpuHandle();
    if (h == boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, h);
    boundTexture = h;
  }
  void ResetStateCache() {
    blend = Blend::Alpha;  // force the first SetBlend through
    SetBlend(Blend::Off);
    depthWrite = cull = depthTest = -1;
    boundTexture = ~0u;
    usedProgram = ~0u;
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
  }

  std::array<StreamBuffer*, 5> streams() {
    return {&instanceStream, &particleStream, &shadowStream, &trailStream, &trailIndexStream};
  }
};

// ---------------------------------------------------------------------------------------------

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() = default;

void Renderer::ReleaseGpuResources() { gpu_.reset(); }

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
  stats_ = Stats{};
  if (!EnsureGpu()) return;
  ++frame_;
  for (StreamBuffer* sb : gpu_->streams()) sb->BeginFrame();
  viewportWidth_ = std::max(engine_.screen().width, 1);
  viewportHeight_ = std::max(engine_.screen().height, 1);
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  gpu_->ResetStateCache();

  std::vector<Camera*>& cams = gpu_->cameras;
  cams.clear();
  for (Camera* c : engine_.System<RenderRegistry>().cameras)
    if (c->isActiveAndEnabled()) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  stats_.sceneWidth = viewportWidth_;
  stats_.sceneHeight = viewportHeight_;
  if (cams.empty()) {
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
  const double scale = std::sqrt(static_cast<double>(budget) / static_cast<double>(screenW * screenH));
  const int w = std::max(1, static_cast<int>(static_cast<double>(screenW) * scale));
  const int h = std::max(1, static_cast<int>(static_cast<double>(screenH) * scale));
  Gpu& g = *gpu_;
  if (!g.sceneFbo) {
    glGenFramebuffers(1, &g.sceneFbo);
    glGenRenderbuffers(1, &g.sceneColor);
    glGenRenderbuffers(1, &g.sceneDepth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
  if (w != g.sceneWidth || h != g.sceneHeight) {
    glBindRenderbuffer(GL_RENDERBUFFER, g.sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, g.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.sceneColor);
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
  viewportWidth_ = w;
  viewportHeight_ = h;
  glViewport(0, 0, w, h);
  stats_.sceneWidth = w;
  stats_.sceneHeight = h;
  return true;
}

void Renderer::EndScaledScene() {
  const Gpu& g = *gpu_;
  viewportWidth_ = std::max(engine_.screen().width, 1);
  viewportHeight_ = std::max(engine_.screen().height, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, g.sceneWidth, g.sceneHeight, 0, 0, viewportWidth_, viewportHeight_, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
  if (!root.activeInHierarchy()) return;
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
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  RenderPass(view, &only);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, viewportWidth_, viewportHeight_);
}

void Renderer::RenderPass(const View& pass, const std::vector<MeshRenderer*>* only) {
  if (!EnsureGpu()) return;
  Gpu& g = *gpu_;
  RenderRegistry& reg = engine_.System<RenderRegistry>();
  ++stats_.cameras;
  ++g.passStamp;
  if (viewportWidth_ == 0) {
    viewportWidth_ = std::max(engine_.screen().width, 1);
    viewportHeight_ = std::max(engine_.screen().height, 1);
    glViewport(0, 0, viewportWidth_, viewportHeight_);
    g.ResetStateCache();
  }
  // A preview draws its own meshes and nothing of the world around them (sky, fog, effects).
  const bool world = only == nullptr;
  struct {
    LayerMask cullingMask;
  } cam{pass.cullingMask};

  const Mat4 view = glm::mat4_cast(glm::conjugate(pass.rotation)) * glm::translate(Mat4(1.0f), -pass.position);
  const Mat4& proj = pass.projection;
  g.viewProj = proj * view;
  g.cameraPos = pass.position;
  const Quat camRot = pass.rotation;
  g.cameraRight = camRot * Vec::Right;
  g.cameraUp = camRot * Vec::Up;
  const Vec3 camForward = camRot * Vec::Forward;
  const Frustum frustum(g.viewProj);
  const double now = engine_.time().time;

  // Lighting and fog shared by the pass.
  Light* sun = settings_.sun.Get();
  if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
  if (!sun)
    for (Light* l : reg.lights)
      if (l->isActiveAndEnabled()) {
        sun = l;
        break;
      }
  g.sunDir = sun ? Normalized(sun->direction()) : Vec::Down;
  g.sunColor = sun ? Vec3(sun->color) * sun->intensity : Vec3(0.0f);
  g.ambient = Vec3(settings_.ambientColor);
  g.fog = world && settings_.fog;
  g.fogColor = Vec3(settings_.fogColor);
  g.fogParams = FogCoefficients(g.fog, settings_);

  // Clear.
  const Material* sky = nullptr;
  g.SetDepthWrite(true);
  switch (pass.clearFlags) {
    case Camera::ClearFlags::Skybox:
      if (world && settings_.skybox && settings_.skybox->shading == Shading::Sky) {
        sky = settings_.skybox.get();
        glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel
      } else {
        const Color& c = settings_.clearColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      break;
    case Camera::ClearFlags::SolidColor: {
      const Color& c = pass.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case Camera::ClearFlags::DepthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::Nothing:
      break;
  }

  // Gather meshes.
  g.opaque.clear();
  g.transparent.clear();
  // The meshes a preview shows in its rectangle are not part of the world any camera sees.
  g.hidden.clear();
  if (world)
    for (const Ref<GameObject>& root : reg.previewRoots)
      if (const GameObject* r = root.Get()) CollectPreviewMeshes(*r, g.hidden);
  std::sort(g.hidden.begin(), g.hidden.end());
  for (MeshRenderer* mr : world ? reg.meshRenderers : *only) {
    if (world && !g.hidden.empty() && std::binary_search(g.hidden.begin(), g.hidden.end(), mr)) continue;
    GameObject& go = mr->gameObject();
    if (!(cam.cullingMask & (1u << (static_cast<unsigned>(go.layer()) & 31u)))) continue;
    const MeshFilter* mf = go.GetComponent<MeshFilter>();
    if (!mf || !mf->mesh) continue;
    const Material* mat = mr->sharedMaterial ? mr->sharedMaterial.get() : g.defaultMaterial.get();
    if (mat->shading == Shading::Sky) continue;
    GpuMesh* gm = g.meshes.Get(mf->mesh, frame_);
    if (!gm) continue;
    const Mat4 model = go.transform().localToWorldMatrix();
    const Vec3 centre = Vec3(model * Vec4(gm->boundsCenter, 1.0f));
    const float radius = glm::length(gm->boundsExtents) * MaxScale(model);
    if (!frustum.Sphere(centre, radius)) {
      ++stats_.culled;
      continue;
    }
    std::uint32_t bits = 0;
    if (mat->shading == Shading::Lit) bits |= kLit;
    if (mat->texture) bits |= kTextured;
    if (mat->vertexColors) bits |= kVertexColor;
    const float depth = glm::dot(centre - g.cameraPos, camForward);
    (mat->transparent ? g.transparent : g.opaque).push_back({bits, mat, gm, model, mr->tint, depth});
  }

  // Opaque: grouped by shader, material and mesh so each group is one instanced call.
  std::sort(g.opaque.begin(), g.opaque.end(), [](const Gpu::MeshItem& a, const Gpu::MeshItem& b) {
    if (a.bits != b.bits) return a.bits < b.bits;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.depth < b.depth;
  });
  g.instances.clear();
  g.batches.clear();
  auto addInstances = [&](const std::vector<Gpu::MeshItem>& items) {
    for (const Gpu::MeshItem& it : items) {
      MeshInstance inst;
      CopyMat(inst.model, it.model);
      Copy4(inst.tint, it.tint);
      const int index = static_cast<int>(g.instances.size());
      g.instances.push_back(inst);
      if (!g.batches.empty()) {
        Gpu::Batch& last = g.batches.back();
        if (last.bits == it.bits && last.material == it.material && last.mesh == it.mesh &&
            last.first + last.count == index) {
          ++last.count;
          continue;
        }
      }
      g.batches.push_back({it.bits, it.material, it.mesh, index, 1});
    }
  };
  addInstances(g.opaque);
  const std::size_t opaqueBatches = g.batches.size();

  // Transparent meshes and particle systems, far to near.
  g.sorted.clear();
  for (std::size_t i = 0; i < g.transparent.size(); ++i)
    g.sorted.push_back({g.transparent[i].depth, static_cast<int>(i), nullptr, -1, 0, 0});
  for (ParticleSystem* ps : reg.particleSystems) {
    if (!world) break;
    if (ps->particleCount() == 0) continue;
    if (!(cam.cullingMask & (1u << (static_cast<unsigned>(ps->gameObject().layer()) & 31u)))) continue;
    const Vec3 c = (ps->boundsMin() + ps->boundsMax()) * 0.5f;
    const float r = glm::length(ps->boundsMax() - ps->boundsMin()) * 0.5f + ps->startSize.y * 2.0f +
                    (ps->renderMode == ParticleSystem::RenderMode::Stretched ? ps->startSize.y * ps->lengthScale : 0.0f);
    if (!frustum.Sphere(c, r)) continue;
    g.sorted.push_back({glm::dot(c - g.cameraPos, camForward), -1, ps, -1, 0, 0});
  }
  std::stable_sort(g.sorted.begin(), g.sorted.end(),
                   [](const Gpu::TransparentItem& a, const Gpu::TransparentItem& b) { return a.depth > b.depth; });
  // Mesh instances of the transparent pass in sorted order; neighbours with the same mesh and
  // material (and nothing drawn between them) share one call.
  bool previousWasMesh = false;
  for (Gpu::TransparentItem& item : g.sorted) {
    if (item.meshItem < 0) {
      previousWasMesh = false;
      continue;
    }
    const Gpu::MeshItem& it = g.transparent[static_cast<std::size_t>(item.meshItem)];
    MeshInstance inst;
    CopyMat(inst.model, it.model);
    Copy4(inst.tint, it.tint);
    const int index = static_cast<int>(g.instances.size());
    g.instances.push_back(inst);
    Gpu::Batch* last = g.batches.size() > opaqueBatches ? &g.batches.back() : nullptr;
    if (previousWasMesh && last && last->bits == it.bits && last->material == it.material && last->mesh == it.mesh) {
      ++last->count;
    } else {
      g.batches.push_back({it.bits, it.material, it.mesh, index, 1});
    }
    item.batch = static_cast<int>(g.batches.size()) - 1;
    previousWasMesh = true;
  }
  const std::size_t instanceBase = g.instanceStream.Write(g.instances.data(), g.instances.size() * sizeof(MeshInstance));

  auto drawBatch = [&](const Gpu::Batch& b, ProgramKind kind) {
    const Material& m = *b.material;
    const ShaderProgram* s = g.Use(kind, b.bits);
    if (!s) return;
    if (s->location(Uniform::Color) >= 0) glUniform4f(s->location(Uniform::Color), m.color.r, m.color.g, m.color.b, m.color.a);
    if (s->location(Uniform::Emission) >= 0) glUniform1f(s->location(Uniform::Emission), m.emission);
    glUniform1f(s->location(Uniform::Lit), (b.bits & kLit) ? 1.0f : 0.0f);
    glUniform1f(s->location(Uniform::VertexColor), (b.bits & kVertexColor) ? 1.0f : 0.0f);
    if (s->location(Uniform::TexTransform) >= 0)
      glUniform4f(s->location(Uniform::TexTransform), m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                  m.textureOffset.y);
    if (b.bits & kTextured) g.BindTexture(m.texture);
    g.SetCull(!m.doubleSided);
    glBindVertexArray(b.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceStream.handle());
    const std::size_t base = instanceBase + static_cast<std::size_t>(b.first) * sizeof(MeshInstance);
    for (GLuint a = 0; a < 5; ++a)
      glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + a * 16));
    const GLenum indexType = b.mesh->shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const std::size_t indexSize = b.mesh->shortIndices ? 2u : 4u;
    if (b.count == 1 && !b.mesh->chunks.empty()) {
      // One large mesh: draw only the chunks in view, neighbours merged into one call.
      const MeshInstance& inst = g.instances[static_cast<std::size_t>(b.first)];
      Mat4 model;
      std::copy(inst.model, inst.model + 16, &model[0][0]);
      const float scale = MaxScale(model);
      int runFirst = -1, runCount = 0;
      auto flush = [&] {
        if (runCount == 0) return;
        glDrawElementsInstanced(GL_TRIANGLES, runCount, indexType,
                                reinterpret_cast<void*>(static_cast<std::size_t>(runFirst) * indexSize), 1);
        ++stats_.drawCalls;
        stats_.triangles += runCount / 3;
        runCount = 0;
      };
      for (const MeshChunk& c : b.mesh->chunks) {
        if (frustum.Sphere(Vec3(model * Vec4(c.center, 1.0f)), glm::length(c.extents) * scale)) {
          if (runCount > 0 && runFirst + runCount == c.firstIndex) {
            runCount += c.indexCount;
          } else {
            flush();
            runFirst = c.firstIndex;
            runCount = c.indexCount;
          }
        } else {
          ++stats_.culledChunks;
        }
      }
      flush();
      stats_.instances += 1;
      return;
    }
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, indexType, nullptr, b.count);
    ++stats_.drawCalls;
    stats_.instances += b.count;
    stats_.triangles += static_cast<long long>(b.mesh->indexCount / 3) * b.count;
  };

  // 1. Opaque.
  g.SetDepthTest(true);
  g.SetDepthWrite(true);
  g.SetBlend(Blend::Off);
  for (std::size_t i = 0; i < opaqueBatches; ++i) drawBatch(g.batches[i], ProgramKind::Mesh);

  // 2. Sky, behind everything drawn so far.
  if (sky) {
    if (const ShaderProgram* s = g.Use(ProgramKind::Sky, 0)) {
      const Mat4 rotOnly = proj * Mat4(glm::mat3(view));
      const Mat4 inv = glm::inverse(rotOnly);
      glUniformMatrix4fv(s->location(Uniform::SkyInvViewProj), 1, GL_FALSE, &inv[0][0]);
      const SkyGradient& sg = sky->sky;
      glUniform4f(s->location(Uniform::SkyTop), sg.top.r, sg.top.g, sg.top.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyHorizon), sg.horizon.r, sg.horizon.g, sg.horizon.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyBottom), sg.bottom.r, sg.bottom.g, sg.bottom.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyParams), std::max(sg.exponent, 0.01f), Clamp01(sg.starDensity),
                  Clamp(sg.starSize, 0.0f, 0.5f), g.fog ? 1.0f : 0.0f);
      glUniform3f(s->location(Uniform::StarColor), sg.starColor.r, sg.starColor.g, sg.starColor.b);
      g.SetCull(false);
      g.SetDepthWrite(false);
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
    }
  }

  // 3. Blob shadows.
  g.shadowData.clear();
  for (BlobShadow* bs : reg.shadows) {
    if (!world) break;
    if (!(cam.cullingMask & (1u << (static_cast<unsigned>(bs->gameObject().layer()) & 31u)))) continue;
    const BlobShadow::Placement p = bs->Place();
    if (p.opacity <= 0.001f || p.radius <= 0.0f || !frustum.Sphere(p.center, p.radius)) continue;
    ShadowInstance si{};
    Copy4(si.centreRadius, Vec4(p.center, p.radius));
    Copy4(si.normalOpacity, Vec4(p.normal, p.opacity));
    si.softness[0] = Clamp(bs->softness, 0.01f, 1.0f);
    g.shadowData.push_back(si);
  }
  g.SetDepthWrite(false);
  g.SetCull(false);
  if (!g.shadowData.empty()) {
    if (g.Use(ProgramKind::Shadow, 0)) {
      g.SetBlend(Blend::Alpha);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -2.0f);
      glBindVertexArray(g.quadVao);
      const std::size_t base = g.shadowStream.Write(g.shadowData.data(), g.shadowData.size() * sizeof(ShadowInstance));
      for (GLuint a = 0; a < 3; ++a)
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance), reinterpret_cast<void*>(base + a * 16u));
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.shadowData.size()));
      glDisable(GL_POLYGON_OFFSET_FILL);
      ++stats_.drawCalls;
    }
  }

  // 4. Trails, grouped by material.
  g.trailOrder.clear();
  for (TrailRenderer* t : reg.trails)
    if (world && t->positionCount() >= 2 && (cam.cullingMask & (1u << (static_cast<unsigned>(t->gameObject().layer()) & 31u))))
      g.trailOrder.push_back(t);
  std::stable_sort(g.trailOrder.begin(), g.trailOrder.end(), [](const TrailRenderer* a, const TrailRenderer* b) {
    if (a->material.get() != b->material.get()) return a->material.get() < b->material.get();
    return a->additive < b->additive;
  });
  g.trailData.clear();
  g.trailIndices.clear();
  g.trailGroups.clear();
  for (const TrailRenderer* t : g.trailOrder) {
    const auto& pts = t->points();
    const std::size_t n = pts.size();
    Vec3 lo(1e30f), hi(-1e30f);
    for (const TrailRenderer::Point& p : pts) lo = glm::min(lo, p.position), hi = glm::max(hi, p.position);
    const float halfWidth = std::max(t->startWidth, t->endWidth) * 0.5f;
    if (!frustum.Sphere((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f + halfWidth)) continue;
    const int first = static_cast<int>(g.trailIndices.size());
    const float life = std::max(t->time, 1e-4f);
    // Two vertices across the ribbon at every point, two triangles between neighbours.
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3 p = pts[i].position;
      const Vec3 tangent = Normalized(pts[std::min(i + 1, n - 1)].position - pts[i > 0 ? i - 1 : 0].position);
      const Vec3 side = Normalized(t->alignment == TrailRenderer::Alignment::View ? glm::cross(tangent, g.cameraPos - p)
                                                                                  : glm::cross(pts[i].up, tangent));
      const float f = Clamp01(static_cast<float>((now - pts[i].time) / life));
      const float w = LerpUnclamped(t->startWidth, t->endWidth, f) * 0.5f;
      const Color c = glm::mix(t->startColor, t->endColor, f);
      const float u = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);  // 0 at the head
      const Vec3 l = p - side * w, r = p + side * w;
      const auto base = static_cast<std::uint32_t>(g.trailData.size());
      g.trailData.push_back({{l.x, l.y, l.z}, {u, 0}, {c.r, c.g, c.b, c.a}});
      g.trailData.push_back({{r.x, r.y, r.z}, {u, 1}, {c.r, c.g, c.b, c.a}});
      if (i > 0) g.trailIndices.insert(g.trailIndices.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
    }
    const int count = static_cast<int>(g.trailIndices.size()) - first;
    if (!g.trailGroups.empty() && g.trailGroups.back().material == t->material.get() &&
        g.trailGroups.back().additive == t->additive) {
      g.trailGroups.back().count += count;
    } else {
      g.trailGroups.push_back({t->material.get(), t->additive, first, count});
    }
  }
  if (!g.trailIndices.empty()) {
    glBindVertexArray(g.trailVao);
    const std::size_t vertexBase = g.trailStream.Write(g.trailData.data(), g.trailData.size() * sizeof(TrailVertex));
    const auto stride = static_cast<GLsizei>(sizeof(TrailVertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(vertexBase + offsetof(TrailVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(vertexBase + offsetof(TrailVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(vertexBase + offsetof(TrailVertex, color)));
    // Bound into the trail vertex array, which is bound.
    const std::size_t indexBase = g.trailIndexStream.Write(g.trailIndices.data(), g.trailIndices.size() * 4);
    for (const Gpu::TrailGroup& tg : g.trailGroups) {
      const bool textured = tg.material && tg.material->texture;
      const ShaderProgram* s = g.Use(ProgramKind::Trail, textured ? kTextured : 0);
      if (!s) continue;
      glUniform1f(s->location(Uniform::Additive), tg.additive ? 1.0f : 0.0f);
      const Color mc = tg.material ? tg.material->color : Color(1.0f);
      glUniform4f(s->location(Uniform::Color), mc.r, mc.g, mc.b, mc.a);
      if (textured) g.BindTexture(tg.material->texture);
      g.SetBlend(tg.additive ? Blend::Additive : Blend::Alpha);
      glDrawElements(GL_TRIANGLES, tg.count, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(indexBase + static_cast<std::size_t>(tg.first) * 4u));
      ++stats_.drawCalls;
    }
  }

  // 5. Transparent meshes and particles, far to near.
  g.particleData.clear();
  for (Gpu::TransparentItem& it : g.sorted) {
    if (!it.particles) continue;
    const ParticleSystem& ps = *it.particles;
    const int first = static_cast<int>(g.particleData.size());
    const Color tint = ps.material ? ps.material->color : Color(1.0f);
    const bool stretched = ps.renderMode == ParticleSystem::RenderMode::Stretched;
    for (const ParticleSystem::Particle& p : ps.particles()) {
      const float t = p.normalizedAge();
      const float size = p.size * ps.sizeOverLifetime.Evaluate(t);
      const Color c = p.color * ps.colorOverLifetime.Evaluate(t) * tint;
      ParticleInstance pi{};
      Copy4(pi.posSize, Vec4(p.position, size));
      Copy4(pi.color, c);
      const float length = stretched ? std::max(size * ps.lengthScale + Magnitude(p.velocity) * ps.velocityScale, 1e-4f) : 0.0f;
      Copy4(pi.velLength, Vec4(p.velocity, length));
      g.particleData.push_back(pi);
    }
    it.particleFirst = first;
    it.particleCount = static_cast<int>(g.particleData.size()) - first;
    stats_.particles += it.particleCount;
  }
  const std::size_t particleBase =
      g.particleData.empty() ? 0 : g.particleStream.Write(g.particleData.data(), g.particleData.size() * sizeof(ParticleInstance));

  g.SetDepthTest(true);
  g.SetDepthWrite(false);
  int lastBatch = -1;
  for (const Gpu::TransparentItem& it : g.sorted) {
    if (it.particles) {
      const ParticleSystem& ps = *it.particles;
      if (it.particleCount == 0) continue;
      const bool textured = ps.material && ps.material->texture;
      const bool additive = ps.blendMode == ParticleSystem::BlendMode::Additive;
      const ShaderProgram* s =
          g.Use(ProgramKind::Particle, textured ? kTextured : 0);
      if (!s) continue;
      glUniform1f(s->location(Uniform::Additive), additive ? 1.0f : 0.0f);
      const Mat4 model =
          ps.simulationSpace == ParticleSystem::SimulationSpace::Local ? ps.transform().localToWorldMatrix() : Mat4(1.0f);
      glUniformMatrix4fv(s->location(Uniform::Model), 1, GL_FALSE, &model[0][0]);
      if (textured) g.BindTexture(ps.material->texture);
      g.SetBlend(additive ? Blend::Additive : Blend::Alpha);
      g.SetCull(false);
      glBindVertexArray(g.quadVao);
      glBindBuffer(GL_ARRAY_BUFFER, g.particleStream.handle());
      const std::size_t base = particleBase + static_cast<std::size_t>(it.particleFirst) * sizeof(ParticleInstance);
      for (GLuint a = 0; a < 3; ++a)
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(base + a * 16u));
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, it.particleCount);
      ++stats_.drawCalls;
    } else {
      const int b = it.batch;
      if (b < 0 || b == lastBatch) continue;  // part of the run drawn just before
      lastBatch = b;
      g.SetBlend(Blend::Alpha);
      drawBatch(g.batches[static_cast<std::size_t>(b)], ProgramKind::Mesh);
    }
  }
}

}  // namespace rk
