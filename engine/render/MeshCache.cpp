/*
 * Turns CPU mesh data into OpenGL vertex and index buffers and keeps them for reuse. Get looks a
 * mesh up by address and calls Upload when the entry is new, belongs to another mesh or has an old
 * version. Entries hold the mesh weakly, so the cache never keeps one alive; Sweep drops entries
 * whose mesh has gone. All handles belong to the context generation stored in the cache, which
 * decides whether they may still be deleted.
 */
#include "engine/render/MeshCache.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <vector>

#include "engine/render/GpuContext.h"

namespace rk {

namespace {
// Compares control blocks, which works even after the weak pointer has expired. This tells a new
// mesh from a dead one that had the same address.
bool SameOwner(const std::weak_ptr<const MeshData>& a, const MeshPtr& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}
// Clamping keeps the conversion in range and adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 =
// 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

MeshCache::~MeshCache() { Release(); }

GpuMesh* MeshCache::Get(const MeshPtr& mesh, std::uint64_t frame) {
  if (!mesh || mesh->indices.empty() || mesh->positions.empty()) return nullptr;
  if (generation_ != GpuContext::generation()) {
    // A new context: the old buffers went with the old one.
    meshes_.clear();
    generation_ = GpuContext::generation();
  }
  // Creates an empty entry on first sight, whose zero vao forces the upload below. The returned
  // pointer survives later insertions but not the removal of its entry by Sweep, Release or a
  // context change.
  GpuMesh& gpu = meshes_[mesh.get()];
  if (gpu.vao == 0 || !SameOwner(gpu.source, mesh) || gpu.version != mesh->version) {
    gpu.source = mesh;
    gpu.version = mesh->version;
    Upload(gpu, *mesh);
  }
  gpu.lastUsedFrame = frame;
  return &gpu;
}

void MeshCache::Upload(GpuMesh& gpu, const MeshData& m) {
  const std::size_t n = m.positions.size();
  std::vector<Vec3> normals = m.normals;
  if (normals.size() != n) {
    // No normals given: average the faces around each vertex.
    normals.assign(n, Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
      if (a >= n || b >= n || c >= n) continue;
      // Left unnormalised, so larger triangles weigh more in the average. With a at the origin, b
      // on +x and c on +y the result points to -z, which is the winding convention used here.
      const Vec3 f = glm::cross(m.positions[c] - m.positions[a], m.positions[b] - m.positions[a]);
      normals[a] += f;
      normals[b] += f;
      normals[c] += f;
    }
    for (Vec3& v : normals) v = Normalized(v);
  }
  std::vector<Vertex> verts(n);
  Vec3 lo(1e30f), hi(-1e30f);
  for (std::size_t i = 0; i < n; ++i) {
    Vertex& v = verts[i];
    const Vec3& p = m.positions[i];
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = normals[i].x, v.normal[1] = normals[i].y, v.normal[2] = normals[i].z;
    const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    const Color c = i < m.colors.size() ? m.colors[i] : Color(1.0f);
    v.color[0] = ToByte(c.r), v.color[1] = ToByte(c.g), v.color[2] = ToByte(c.b), v.color[3] = ToByte(c.a);
  }
  gpu.boundsCenter = (lo + hi) * 0.5f;
  gpu.boundsExtents = (hi - lo) * 0.5f;

  gpu.chunks.clear();
  const std::size_t tris = m.indices.size() / 3;
  // Chunks are built only above 1024 triangles. With 1025, the runs hold 512, 512 and 1 triangles
  // and start at indices 0, 1536 and 3072.
  if (tris > static_cast<std::size_t>(2 * kChunkTriangles)) {
    for (std::size_t t0 = 0; t0 < tris; t0 += kChunkTriangles) {
      const std::size_t t1 = std::min(tris, t0 + kChunkTriangles);
      Vec3 clo(1e30f), chi(-1e30f);
      for (std::size_t i = t0 * 3; i < t1 * 3; ++i) {
        const std::uint32_t v = m.indices[i];
        if (v >= n) continue;
        clo = glm::min(clo, m.positions[v]);
        chi = glm::max(chi, m.positions[v]);
      }
      gpu.chunks.push_back({static_cast<int>(t0 * 3), static_cast<int>((t1 - t0) * 3), (clo + chi) * 0.5f, (chi - clo) * 0.5f});
    }
  }

  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer must be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE maps the bytes 0..255 to 0..1 in the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    // Per-instance model matrix (4..7) and tint (8); pointed at the instance buffer per draw.
    for (GLuint a = 4; a <= 8; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    // A changed mesh keeps its handles and attribute setup. The index buffer binding is part of
    // the vertex array, so binding that restores it; the GL_ARRAY_BUFFER binding is not and must
    // be set again.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  gpu.indexCount = static_cast<int>(m.indices.size());
  // With at most 65535 vertices the highest valid index is 65534, which fits 16 bits and halves
  // the index memory.
  gpu.shortIndices = n <= 65535;
  if (gpu.shortIndices) {
    std::vector<std::uint16_t> idx(m.indices.size());
    // An index past the vertices (a generator bug) becomes vertex 0 rather than a read off the end.
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint16_t>(m.indices[i] < n ? m.indices[i] : 0);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  } else {
    std::vector<std::uint32_t> idx(m.indices.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = m.indices[i] < n ? m.indices[i] : 0;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  }
  // Unbound so that a later index buffer binding elsewhere cannot alter this vertex array.
  glBindVertexArray(0);
}

void MeshCache::Free(GpuMesh& gpu) {
  // Handles from a lost context are only forgotten: the same numbers could name other objects in a
  // newer one.
  if (gpu.vao && GpuContext::Owns(generation_)) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
  }
  gpu.vao = gpu.vertexBuffer = gpu.indexBuffer = 0;
}

void MeshCache::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      Free(it->second);
      // erase returns the next entry, so the iterator advances by itself only when an entry is
      // kept.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MeshCache::Release() {
  for (auto& [key, gpu] : meshes_) Free(gpu);
  meshes_.clear();
}

}  // namespace rk
