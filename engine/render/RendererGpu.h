#pragma once
/// The renderer's side of the GPU: its programs, buffers and cached GL state, the camera pass's
/// shared uniforms, and the lists a frame fills (kept, so steady frames allocate nothing). For
/// Renderer.cpp, RendererGpu.cpp and CameraPass.cpp only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/GlApi.h"
#include "engine/render/Material.h"
#include "engine/render/MeshCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace rk {

class ParticleSystem;
class TrailRenderer;

namespace rendering {

enum class ProgramKind : std::uint32_t { Mesh, Sky, Particle, Shadow, Trail, Upscale };

// What a mesh's look asks of its shader. Only kTextured (and a sky's kStars) makes a program of its own (see
// ShaderSources.h); the others are uniforms, and sort the draws so that they change seldom.
constexpr std::uint32_t kLit = 1, kTextured = 2, kVertexColor = 4;
constexpr std::uint32_t kStars = 8;  ///< a sky with stars: a program of its own, so a starless sky skips them
constexpr std::uint32_t kProgramBits = kTextured | kStars;

/// What a material sets for its draw call other than its colour, which goes with each instance
/// (so karts of many colours sharing a mesh are one call): equal keys draw alike.
struct DrawState {
  const Texture* texture;
  std::uint64_t textureSerial;  ///< what orders them: the run's own order, not their addresses
  float emission;
  Vec2 textureScale, textureOffset;
  bool doubleSided;
  explicit DrawState(const Material& m)
      : texture(m.texture.get()),
        textureSerial(m.texture ? m.texture->serial() : 0),
        emission(m.emission),
        textureScale(m.textureScale),
        textureOffset(m.textureOffset),
        doubleSided(m.doubleSided) {}
  [[nodiscard]] auto Tie() const {
    return std::tie(textureSerial, emission, textureScale.x, textureScale.y, textureOffset.x, textureOffset.y, doubleSided);
  }
  friend bool operator==(const DrawState& a, const DrawState& b) { return a.Tie() == b.Tie(); }
  friend bool operator<(const DrawState& a, const DrawState& b) { return a.Tie() < b.Tie(); }
};

/// The shaders' fog factor clamp(a d + b, 0, 1) * 2^-(c d + e d^2) as (a, b, c, e); see
/// RK_FOG_FUNCTION.
[[nodiscard]] Vec4 FogCoefficients(bool on, const RenderSettings& s);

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

inline void CopyMat(float* dst, const Mat4& m) { std::copy(&m[0][0], &m[0][0] + 16, dst); }
inline void Copy4(float* dst, const Vec4& v) { dst[0] = v.x, dst[1] = v.y, dst[2] = v.z, dst[3] = v.w; }

inline float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

enum class Blend { Off, Alpha, Additive };

}  // namespace rendering

struct Renderer::Gpu {
  using ProgramKind = rendering::ProgramKind;
  using Blend = rendering::Blend;
  using MeshInstance = rendering::MeshInstance;
  using ParticleInstance = rendering::ParticleInstance;
  using ShadowInstance = rendering::ShadowInstance;
  using TrailVertex = rendering::TrailVertex;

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
  void Release();
  bool Init(std::string& error);
  Program* Get(ProgramKind kind, std::uint32_t bits);
  /// Binds a program and gives it this camera pass's shared uniforms once.
  const ShaderProgram* Use(ProgramKind kind, std::uint32_t bits);
  void SetBlend(Blend b);
  void SetDepthWrite(bool on);
  void SetCull(bool on);
  void SetDepthTest(bool on);
  void BindTexture(const TexturePtr& t);
  void ResetStateCache();
  std::array<StreamBuffer*, 5> streams() {
    return {&instanceStream, &particleStream, &shadowStream, &trailStream, &trailIndexStream};
  }
};

}  // namespace rk
