/*
 * Draws one view in a fixed sequence: frame-wide lighting and clear, then culling and batching on
 * the CPU, then GL calls for opaque meshes, sky, blob shadows, trails and finally blended meshes
 * with particles. The work lists live in the shared Gpu object and are cleared and refilled by the
 * pass, so passes must run one after another. Opaque and transparent meshes share one instance
 * array and one batch list, split at opaqueBatches_; later steps rely on earlier ones for that
 * split, for the uploaded instances and for some GL state. Given an explicit mesh list instead of
 * the world, the pass draws those meshes without sky, fog, shadows, trails or particles.
 */
#include "engine/render/CameraPass.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>

#include "engine/core/MeshFilter.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TrailRenderer.h"

namespace rk {

using namespace rendering;

CameraPass::CameraPass(Renderer::Gpu& gpu, Renderer::Stats& stats, const RenderSettings& settings, RenderRegistry& reg,
                       const Renderer::View& view, const std::vector<MeshRenderer*>* only, double now,
                       std::uint64_t frame)
    : gpu_(gpu),
      stats_(stats),
      settings_(settings),
      reg_(reg),
      view_(view),
      only_(only),
      world_(only == nullptr),
      cullingMask_(view.cullingMask),
      now_(now),
      frame_(frame),
      viewMatrix_(glm::mat4_cast(glm::conjugate(view.rotation)) * glm::translate(Mat4(1.0f), -view.position)),
      camForward_(view.rotation * Vec::Forward),
      frustum_(view.projection * viewMatrix_) {}

void CameraPass::Draw() {
  SetUpCamera();
  Clear();
  GatherMeshes();
  BatchOpaque();
  GatherTransparent();
  BatchTransparent();
  // Both batching steps append to the same array, so the upload waits until they are done. The
  // result is the byte offset that DrawBatch adds to a batch's first instance.
  instanceBase_ = gpu_.instanceStream.Write(gpu_.instances.data(), gpu_.instances.size() * sizeof(MeshInstance));
  DrawOpaque();
  // The sky fills what the opaque meshes left uncovered. It must come before the blended layers:
  // they write no depth, so a later sky would paint over them.
  DrawSky();
  DrawShadows();
  DrawTrails();
  DrawTransparent();
}

bool CameraPass::Sees(const GameObject& go) const {
  // The layer is wrapped to 0..31, because shifting a 32-bit value by 32 or more is undefined.
  // Layer 33, for example, tests bit 1.
  return (cullingMask_ & (1u << (static_cast<unsigned>(go.layer()) & 31u))) != 0;
}

void CameraPass::SetUpCamera() {
  Gpu& g = gpu_;
  ++g.passStamp;
  g.viewProj = view_.projection * viewMatrix_;
  g.cameraPos = view_.position;
  g.cameraRight = view_.rotation * Vec::Right;
  g.cameraUp = view_.rotation * Vec::Up;

  // Lighting and fog shared by the pass.
  Light* sun = settings_.sun.Get();
  // A disabled sun counts as no sun, so the first enabled light in the registry takes its place.
  if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
  if (!sun)
    for (Light* l : reg_.lights)
      if (l->isActiveAndEnabled()) {
        sun = l;
        break;
      }
  // With no usable light the direction is still a valid unit vector, and the zero colour removes
  // the sun's contribution.
  g.sunDir = sun ? Normalized(sun->direction()) : Vec::Down;
  g.sunColor = sun ? Vec3(sun->color) * sun->intensity : Vec3(0.0f);
  g.ambient = Vec3(settings_.ambientColor);
  g.fog = world_ && settings_.fog;
  g.fogColor = Vec3(settings_.fogColor);
  // Takes the g.fog just decided rather than settings_.fog, so a pass over an explicit mesh list
  // gets the coefficients for no fog.
  g.fogParams = FogCoefficients(g.fog, settings_);
}

void CameraPass::Clear() {
  Gpu& g = gpu_;
  // glClear obeys the depth mask, and the blended steps at the end of a pass leave depth writes
  // off. Without this line the depth clears below would do nothing on the next pass.
  g.SetDepthWrite(true);
  switch (view_.clearFlags) {
    case Camera::ClearFlags::Skybox:
      // A skybox material counts only when its shading is Sky; otherwise the pass falls back to
      // the settings' clear colour. A non-null sky_ is what later makes DrawSky draw.
      if (world_ && settings_.skybox && settings_.skybox->shading == Shading::Sky) {
        sky_ = settings_.skybox.get();
        glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel
      } else {
        const Color& c = settings_.clearColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      break;
    case Camera::ClearFlags::SolidColor: {
      const Color& c = view_.backgroundColor;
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
}

void CameraPass::GatherMeshes() {
  Gpu& g = gpu_;
  g.opaque.clear();
  g.transparent.clear();
  // The meshes a preview shows in its rectangle are not part of the world any camera sees.
  g.hidden.clear();
  if (world_)
    for (const Ref<GameObject>& root : reg_.previewRoots)
      if (const GameObject* r = root.Get()) Renderer::CollectPreviewMeshes(*r, g.hidden);
  // Sorted because the loop below looks up each world mesh with a binary search.
  std::sort(g.hidden.begin(), g.hidden.end());
  // An explicit list skips the hidden test, since the meshes it asks for may be the very ones
  // hidden from the world.
  for (MeshRenderer* mr : world_ ? reg_.meshRenderers : *only_) {
    if (world_ && !g.hidden.empty() && std::binary_search(g.hidden.begin(), g.hidden.end(), mr)) continue;
    GameObject& go = mr->gameObject();
    if (!Sees(go)) continue;
    const MeshFilter* mf = go.GetComponent<MeshFilter>();
    if (!mf || !mf->mesh) continue;
    const Material* mat = mr->sharedMaterial ? mr->sharedMaterial.get() : g.defaultMaterial.get();
    // Sky materials are drawn by DrawSky, not on a mesh.
    if (mat->shading == Shading::Sky) continue;
    GpuMesh* gm = g.meshes.Get(mf->mesh, frame_);
    if (!gm) continue;
    const Mat4 model = go.transform().localToWorldMatrix();
    const Vec3 centre = Vec3(model * Vec4(gm->boundsCenter, 1.0f));
    // The bounding sphere uses the length of the half extents times the model's scale. Extents (3,
    // 4, 0) at a scale of 2 give a radius of 10. It may be larger than the mesh, which costs a
    // needless draw but does not drop a visible one.
    const float radius = glm::length(gm->boundsExtents) * MaxScale(model);
    if (!frustum_.Sphere(centre, radius)) {
      ++stats_.culled;
      continue;
    }
    // The bits pick the shader variant in DrawBatch and are also the first sorting and batching
    // key.
    std::uint32_t bits = 0;
    if (mat->shading == Shading::Lit) bits |= kLit;
    if (mat->texture) bits |= kTextured;
    if (mat->vertexColors) bits |= kVertexColor;
    // Distance along the camera's forward axis, not the straight-line distance to the centre.
    const float depth = glm::dot(centre - g.cameraPos, camForward_);
    (mat->transparent ? g.transparent : g.opaque).push_back({bits, mat, gm, model, mr->tint * mat->color, depth});
  }
}

/// Opaque meshes grouped by shader, draw state and mesh so each group is one instanced call.
void CameraPass::BatchOpaque() {
  Gpu& g = gpu_;
  // The order is the run's own, never the heap's: meshes by their GL name (handed out in the
  // order the run made them), ties kept in the order the scene lists them, so a seeded run draws
  // surfaces at equal depth the same way every time.
  std::stable_sort(g.opaque.begin(), g.opaque.end(), [](const Gpu::MeshItem& a, const Gpu::MeshItem& b) {
    // Shader bits come first, so program changes are few. Materials are compared by DrawState
    // rather than by address, which brings together materials that draw alike. Within one mesh,
    // nearer items come first, so they can hide farther ones before those are shaded.
    if (a.bits != b.bits) return a.bits < b.bits;
    if (a.material != b.material) {
      const DrawState sa(*a.material), sb(*b.material);
      if (!(sa == sb)) return sa < sb;
    }
    if (a.mesh != b.mesh) return a.mesh->vao < b.mesh->vao;
    return a.depth < b.depth;
  });
  // Cleared here and not in BatchTransparent, which appends to both lists and so must run after
  // this method.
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
        // A run grows while bits, mesh and draw state match: items A, A, B become batches {first
        // 0, count 2} and {first 2, count 1}. The batch keeps the first item's material, so every
        // material field DrawBatch reads must be part of DrawState. Colour is exempt because it
        // travels in the instance tint.
        if (last.bits == it.bits && last.mesh == it.mesh && last.first + last.count == index &&
            (last.material == it.material || DrawState(*last.material) == DrawState(*it.material))) {
          ++last.count;
          continue;
        }
      }
      g.batches.push_back({it.bits, it.material, it.mesh, index, 1});
    }
  };
  addInstances(g.opaque);
  // Batches below this index are opaque and those from it on are transparent.
  opaqueBatches_ = g.batches.size();
}

/// Transparent meshes and particle systems, far to near.
void CameraPass::GatherTransparent() {
  Gpu& g = gpu_;
  g.sorted.clear();
  // An entry is either a mesh, with an index into g.transparent, or a particle system, with -1
  // there. The batch and particle ranges are filled in later.
  for (std::size_t i = 0; i < g.transparent.size(); ++i)
    g.sorted.push_back({g.transparent[i].depth, static_cast<int>(i), nullptr, -1, 0, 0});
  for (ParticleSystem* ps : reg_.particleSystems) {
    if (!world_) break;
    if (ps->particleCount() == 0) continue;
    if (!Sees(ps->gameObject())) continue;
    const Vec3 c = (ps->boundsMin() + ps->boundsMax()) * 0.5f;
    // Half the diagonal of the bounds plus a margin for the size of the quads. Bounds of 6 by 8 by
    // 0 with startSize.y 0.5 give 5 + 1 = 6; stretched particles add their length on top.
    const float r = glm::length(ps->boundsMax() - ps->boundsMin()) * 0.5f + ps->startSize.y * 2.0f +
                    (ps->renderMode == ParticleSystem::RenderMode::Stretched ? ps->startSize.y * ps->lengthScale : 0.0f);
    if (!frustum_.Sphere(c, r)) continue;
    g.sorted.push_back({glm::dot(c - g.cameraPos, camForward_), -1, ps, -1, 0, 0});
  }
  // Blending depends on order, so the farthest is drawn first. The stable sort keeps entries of
  // equal depth in gathering order, meshes before particle systems.
  std::stable_sort(g.sorted.begin(), g.sorted.end(),
                   [](const Gpu::TransparentItem& a, const Gpu::TransparentItem& b) { return a.depth > b.depth; });
}

void CameraPass::BatchTransparent() {
  Gpu& g = gpu_;
  // Mesh instances of the transparent pass in sorted order; neighbours with the same mesh and
  // material (and nothing drawn between them) share one call.
  bool previousWasMesh = false;
  // Sorted entries A, A, particles, A give a batch of two and then a batch of one. Merging across
  // the particles would draw the last A before them and break the far-to-near order.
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
    // Null until the first transparent batch exists, so a transparent mesh cannot extend the last
    // opaque batch.
    Gpu::Batch* last = g.batches.size() > opaqueBatches_ ? &g.batches.back() : nullptr;
    if (previousWasMesh && last && last->bits == it.bits && last->material == it.material && last->mesh == it.mesh) {
      ++last->count;
    } else {
      g.batches.push_back({it.bits, it.material, it.mesh, index, 1});
    }
    // Each mesh of a run stores the same batch index, which lets DrawTransparent draw the run once
    // and skip the rest.
    item.batch = static_cast<int>(g.batches.size()) - 1;
    previousWasMesh = true;
  }
}

// Needs the instances uploaded and instanceBase_ set. Blending and depth state are the caller's
// job; culling is set here from the material.
void CameraPass::DrawBatch(const Gpu::Batch& b) {
  Gpu& g = gpu_;
  const Material& m = *b.material;
  const ShaderProgram* s = g.Use(ProgramKind::Mesh, b.bits);
  if (!s) return;
  // The material's colour is in each instance's tint.
  if (s->location(Uniform::Color) >= 0) glUniform4f(s->location(Uniform::Color), 1.0f, 1.0f, 1.0f, 1.0f);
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
  // The draw calls below take no base instance, so the attribute pointers are moved to the batch's
  // first instance instead. Attributes 4 to 8 are five vec4s, 16 bytes apart.
  const std::size_t base = instanceBase_ + static_cast<std::size_t>(b.first) * sizeof(MeshInstance);
  for (GLuint a = 0; a < 5; ++a)
    glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + a * 16));
  const GLenum indexType = b.mesh->shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  const std::size_t indexSize = b.mesh->shortIndices ? 2u : 4u;
  // Chunks are culled only for a single instance: with several, a chunk out of view for one could
  // be in view for another.
  if (b.count == 1 && !b.mesh->chunks.empty()) {
    // One large mesh: draw only the chunks in view, neighbours merged into one call.
    const MeshInstance& inst = g.instances[static_cast<std::size_t>(b.first)];
    Mat4 model;
    std::copy(inst.model, inst.model + 16, &model[0][0]);
    const float scale = MaxScale(model);
    int runFirst = -1, runCount = 0;
    // Draws the pending run and empties it. With nothing pending it does nothing, so it can be
    // called before the first run and after the last chunk.
    auto flush = [&] {
      if (runCount == 0) return;
      glDrawElementsInstanced(GL_TRIANGLES, runCount, indexType,
                              reinterpret_cast<void*>(static_cast<std::size_t>(runFirst) * indexSize), 1);
      ++stats_.drawCalls;
      stats_.triangles += runCount / 3;
      runCount = 0;
    };
    for (const MeshChunk& c : b.mesh->chunks) {
      if (frustum_.Sphere(Vec3(model * Vec4(c.center, 1.0f)), glm::length(c.extents) * scale)) {
        // Chunks join when their indices are contiguous: (first 0, count 300) and (300, 150)
        // become one call of 450 indices. A culled chunk leaves a gap, so the next visible one
        // fails this test and starts a new run.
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
  // Widened before multiplying, so a large mesh with many instances does not overflow an int.
  stats_.triangles += static_cast<long long>(b.mesh->indexCount / 3) * b.count;
}

void CameraPass::DrawOpaque() {
  Gpu& g = gpu_;
  g.SetDepthTest(true);
  g.SetDepthWrite(true);
  g.SetBlend(Blend::Off);
  for (std::size_t i = 0; i < opaqueBatches_; ++i) DrawBatch(g.batches[i]);
}

/// The sky, behind everything drawn so far.
void CameraPass::DrawSky() {
  Gpu& g = gpu_;
  if (sky_) {
    if (const ShaderProgram* s = g.Use(ProgramKind::Sky, sky_->sky.starDensity > 0.0f ? kStars : 0)) {
      // Cutting the view matrix to 3x3 drops the camera's translation, so the sky turns with the
      // camera but does not shift as it moves. The inverse takes clip positions back to world
      // directions.
      const Mat4 rotOnly = view_.projection * Mat4(glm::mat3(viewMatrix_));
      const Mat4 inv = glm::inverse(rotOnly);
      glUniformMatrix4fv(s->location(Uniform::SkyInvViewProj), 1, GL_FALSE, &inv[0][0]);
      const SkyGradient& sg = sky_->sky;
      glUniform4f(s->location(Uniform::SkyTop), sg.top.r, sg.top.g, sg.top.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyHorizon), sg.horizon.r, sg.horizon.g, sg.horizon.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyBottom), sg.bottom.r, sg.bottom.g, sg.bottom.b, 1.0f);
      glUniform4f(s->location(Uniform::SkyParams), std::max(sg.exponent, 0.01f), Clamp01(sg.starDensity),
                  Clamp(sg.starSize, 0.0f, 0.5f), g.fog ? 1.0f : 0.0f);
      glUniform3f(s->location(Uniform::StarColor), sg.starColor.r, sg.starColor.g, sg.starColor.b);
      g.SetCull(false);
      // Writing no depth keeps the values of the opaque meshes for the blended steps that follow.
      g.SetDepthWrite(false);
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
    }
  }
}

void CameraPass::DrawShadows() {
  Gpu& g = gpu_;
  g.shadowData.clear();
  for (BlobShadow* bs : reg_.shadows) {
    if (!world_) break;
    if (!Sees(bs->gameObject())) continue;
    const BlobShadow::Placement p = bs->Place();
    // Drops discs too faint or too small to see before the frustum test.
    if (p.opacity <= 0.001f || p.radius <= 0.0f || !frustum_.Sphere(p.center, p.radius)) continue;
    ShadowInstance si{};
    Copy4(si.centreRadius, Vec4(p.center, p.radius));
    Copy4(si.normalOpacity, Vec4(p.normal, p.opacity));
    si.softness[0] = Clamp(bs->softness, 0.01f, 1.0f);
    g.shadowData.push_back(si);
  }
  // Set even when there are no shadows: DrawTrails sets neither of these and relies on finding
  // depth writes and culling off.
  g.SetDepthWrite(false);
  g.SetCull(false);
  if (!g.shadowData.empty()) {
    if (g.Use(ProgramKind::Shadow, 0)) {
      g.SetBlend(Blend::Alpha);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // The disc lies on the ground, so their depths nearly tie. The negative offset pulls the
      // disc towards the viewer and stops it flickering against the surface.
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
}

/// Trail ribbons, grouped by material.
void CameraPass::DrawTrails() {
  Gpu& g = gpu_;
  g.trailOrder.clear();
  for (TrailRenderer* t : reg_.trails)
    if (world_ && t->positionCount() >= 2 && Sees(t->gameObject()))
      g.trailOrder.push_back(t);
  // Places trails with the same material and blending side by side, so the loop below can merge
  // them by looking only at the last group.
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
    if (!frustum_.Sphere((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f + halfWidth)) continue;
    const int first = static_cast<int>(g.trailIndices.size());
    // Keeps the age division below from dividing by zero when the trail time is 0.
    const float life = std::max(t->time, 1e-4f);
    // Two vertices across the ribbon at every point, two triangles between neighbours.
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3 p = pts[i].position;
      // The direction runs from the previous point to the next one. At either end the point itself
      // stands in for the missing neighbour.
      const Vec3 tangent = Normalized(pts[std::min(i + 1, n - 1)].position - pts[i > 0 ? i - 1 : 0].position);
      const Vec3 side = Normalized(t->alignment == TrailRenderer::Alignment::View ? glm::cross(tangent, g.cameraPos - p)
                                                                                  : glm::cross(pts[i].up, tangent));
      // Age as a fraction of the trail's life, so now_ must be on the clock that stamped the
      // points. With a life of 2 s, a point 0.5 s old gives 0.25; widths from 1 to 0 then give
      // 0.75, or 0.375 to each side.
      const float f = Clamp01(static_cast<float>((now_ - pts[i].time) / life));
      const float w = LerpUnclamped(t->startWidth, t->endWidth, f) * 0.5f;
      const Color c = glm::mix(t->startColor, t->endColor, f);
      // Trails with fewer than two points were filtered out above, so n - 1 is at least 1. With
      // five points u runs 1, 0.75, 0.5, 0.25, 0.
      const float u = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);  // 0 at the head
      const Vec3 l = p - side * w, r = p + side * w;
      const auto base = static_cast<std::uint32_t>(g.trailData.size());
      g.trailData.push_back({{l.x, l.y, l.z}, {u, 0}, {c.r, c.g, c.b, c.a}});
      g.trailData.push_back({{r.x, r.y, r.z}, {u, 1}, {c.r, c.g, c.b, c.a}});
      // Joins this pair of vertices to the previous one: with base 2 the triangles are 0, 1, 3 and
      // 0, 3, 2. Indices count from the start of the shared vertex array, and skipping the first
      // point keeps a trail from being joined to the one before it.
      if (i > 0) g.trailIndices.insert(g.trailIndices.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
    }
    const int count = static_cast<int>(g.trailIndices.size()) - first;
    // A culled trail adds no indices, so neighbouring trails stay contiguous and extending the
    // count is enough.
    if (!g.trailGroups.empty() && g.trailGroups.back().material == t->material.get() &&
        g.trailGroups.back().additive == t->additive) {
      g.trailGroups.back().count += count;
    } else {
      g.trailGroups.push_back({t->material.get(), t->additive, first, count});
    }
  }
  if (!g.trailIndices.empty()) {
    glBindVertexArray(g.trailVao);
    // The attribute pointers below attach to whatever buffer is bound to GL_ARRAY_BUFFER, so Write
    // has to leave this stream bound.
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
}

/// Transparent meshes and particles, far to near.
void CameraPass::DrawTransparent() {
  Gpu& g = gpu_;
  g.particleData.clear();
  // Fills the instances of all the systems first, so one upload serves the whole loop below; each
  // entry remembers its own range.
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
      // A size of 0.5 with lengthScale 2, speed 10 and velocityScale 0.1 gives 1 + 1 = 2.
      // Stretched particles get a small positive minimum, while a length of 0 goes with those that
      // are not stretched.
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
  // Blended surfaces are still hidden by opaque ones but do not hide each other.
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
      // Local particles are stored relative to their object and follow it; the others are already
      // in world space.
      const Mat4 model =
          ps.simulationSpace == ParticleSystem::SimulationSpace::Local ? ps.transform().localToWorldMatrix() : Mat4(1.0f);
      glUniformMatrix4fv(s->location(Uniform::Model), 1, GL_FALSE, &model[0][0]);
      if (textured) g.BindTexture(ps.material->texture);
      g.SetBlend(additive ? Blend::Additive : Blend::Alpha);
      g.SetCull(false);
      glBindVertexArray(g.quadVao);
      // DrawBatch binds the mesh instance stream, and mesh batches can fall between particle
      // systems, so the particle buffer is bound again for each system.
      glBindBuffer(GL_ARRAY_BUFFER, g.particleStream.handle());
      const std::size_t base = particleBase + static_cast<std::size_t>(it.particleFirst) * sizeof(ParticleInstance);
      for (GLuint a = 0; a < 3; ++a)
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(base + a * 16u));
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, it.particleCount);
      ++stats_.drawCalls;
    } else {
      const int b = it.batch;
      // Entries with batches 4, 4, particles, 5 draw batch 4 once, then the particles, then batch
      // 5.
      if (b < 0 || b == lastBatch) continue;  // part of the run drawn just before
      lastBatch = b;
      // Set for each batch, since a particle system drawn just before may have left additive
      // blending on.
      g.SetBlend(Blend::Alpha);
      DrawBatch(g.batches[static_cast<std::size_t>(b)]);
    }
  }
}

}  // namespace rk
