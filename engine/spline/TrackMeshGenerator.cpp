#include "engine/spline/TrackMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/spline/SplinePath.h"

namespace rk {

namespace {

/// One cross-section of the road, in the generator object's space.
struct Row {
  Vec3 position;
  Vec3 forward;
  Vec3 right;      ///< across the road surface (tilts with the banking)
  Vec3 up;         ///< off the road surface
  Vec3 levelUp;    ///< the unbanked up: the ground stays level with it
  Vec3 flatRight;  ///< horizontal right
  float half = 5;  ///< half the road's width here
  float distance = 0;
  std::size_t index = 0;  ///< place in the list of rows it belongs to
};

/// Position and normal of one vertex of a strip, given its row and column.
struct Vertex {
  Vec3 position;
  Vec3 normal;
  float u = 0;
};
using VertexFn = std::function<Vertex(const Row&, int column)>;

class Builder {
 public:
  MeshData mesh;
  float vScale = 0.1f;  ///< texture v per unit of distance along the road

  /// A grid of rows x columns vertices and the quads between them. Every row's vertices are
  /// shared by the quads on both sides of it; when the last row repeats the first, the strip
  /// closes on the first row's vertices.
  void Strip(const std::vector<Row>& all, std::span<const int> rows, int columns, const VertexFn& vertex,
             const Color& color) {
    if (rows.size() < 2 || columns < 2) return;
    const bool loops = rows.size() > 2 && rows.front() == rows.back();
    const std::size_t distinct = loops ? rows.size() - 1 : rows.size();
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (std::size_t r = 0; r < distinct; ++r) {
      const Row& row = all[static_cast<std::size_t>(rows[r])];
      for (int c = 0; c < columns; ++c) {
        const Vertex v = vertex(row, c);
        Add(v.position, v.normal, color, Vec2(v.u, row.distance * vScale));
      }
    }
    const auto cols = static_cast<std::uint32_t>(columns);
    auto index = [&](std::size_t r, int c) {
      return base + static_cast<std::uint32_t>(r % distinct) * cols + static_cast<std::uint32_t>(c);
    };
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
      for (int c = 0; c + 1 < columns; ++c) Quad(index(r, c), index(r, c + 1), index(r + 1, c + 1), index(r + 1, c));
  }

  /// A flat quad with its own vertices (end caps).
  void Face(const Vec3 (&corners)[4], const Vec3& normal, const Color& color) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const Vec3& p : corners) Add(p, normal, color, Vec2(0.0f));
    Quad(base, base + 1, base + 2, base + 3);
  }

 private:
  void Add(const Vec3& p, const Vec3& n, const Color& color, const Vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.colors.push_back(color);
    mesh.uvs.push_back(uv);
  }

  /// Quad a-b-c-d (a, b on one row; d, c on the next), wound to face its vertices' normals:
  /// a triangle (a, b, c) faces cross(c - a, b - a).
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const auto& p = mesh.positions;
    const auto& n = mesh.normals;
    const Vec3 facing = glm::cross(p[c] - p[a], p[b] - p[a]) + glm::cross(p[d] - p[a], p[c] - p[a]);
    const bool flip = glm::dot(facing, n[a] + n[b] + n[c] + n[d]) < 0.0f;
    const std::uint32_t tri[6] = {a, b, c, a, c, d};
    const std::uint32_t flipped[6] = {a, c, b, a, d, c};
    for (std::uint32_t i : flip ? flipped : tri) mesh.indices.push_back(i);
  }
};

MeshPtr Finish(Builder& b, std::uint64_t version) {
  auto mesh = std::make_shared<MeshData>(std::move(b.mesh));
  // The meshes stay for the race: what the vectors grew by beyond their size goes back.
  mesh->positions.shrink_to_fit();
  mesh->normals.shrink_to_fit();
  mesh->uvs.shrink_to_fit();
  mesh->colors.shrink_to_fit();
  mesh->indices.shrink_to_fit();
  mesh->version = version;
  return mesh;
}

/// The road sampled into rows, with the cross-section every strip is built from.
struct Track {
  std::vector<Row> rows;
  std::vector<int> order;  ///< row order of a full strip; a closed road ends on its first row
  bool loop = false;
  float length = 0;
  float spacing = 1;  ///< wanted distance between rows
  Vec3 levelUp{0, 1, 0};
  float kerb = 0;     ///< kerb width
  float kh = 0;       ///< kerb height at the outer edge (none without kerbs)
  float depth = 0;    ///< slab depth under the surface
  float kerbWidth = 0;  ///< as set, for the texture's u

  /// A point across (x) and off (y) the road surface at a row.
  [[nodiscard]] static Vec3 At(const Row& r, float x, float y) { return r.position + r.right * x + r.up * y; }
  [[nodiscard]] float U(const Row& r, float x) const { return 0.5f + x / (2.0f * (r.half + kerbWidth)); }
};

/// Rows about `sampleSpacing` apart along the spline, in the generator's space.
Track SampleTrack(const TrackMeshGenerator& g, const Spline& spline) {
  Track t;
  const Transform& own = g.transform();
  t.length = spline.length();
  t.spacing = std::max(g.sampleSpacing, 0.05f);
  // A ceiling on the rows that no loaded track comes near.
  constexpr float kMaxRows = 1 << 20;
  const float rowsWanted = std::ceil(t.length / t.spacing) + 1.0f;
  const int count = rowsWanted >= 2.0f ? static_cast<int>(std::min(rowsWanted, kMaxRows)) : 2;
  t.levelUp = Normalized(own.InverseTransformDirection(spline.referenceUp()));

  t.rows.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double percent = static_cast<double>(i) / (count - 1);
    const SplineSample s = spline.Evaluate(percent);
    Row& r = t.rows[static_cast<std::size_t>(i)];
    r.position = own.InverseTransformPoint(s.position);
    r.forward = own.InverseTransformDirection(s.forward);
    r.right = own.InverseTransformDirection(s.right);
    r.up = own.InverseTransformDirection(s.up);
    r.levelUp = t.levelUp;
    r.flatRight = Normalized(glm::cross(t.levelUp, r.forward));
    if (SqrMagnitude(r.flatRight) == 0.0f) r.flatRight = r.right;
    r.half = 0.5f * g.roadWidth * std::max(s.size, 0.0f);
    r.distance = static_cast<float>(percent) * t.length;
  }

  t.loop = spline.closed();
  for (int i = 0; i < (t.loop ? count - 1 : count); ++i) t.order.push_back(i);
  if (t.loop) t.order.push_back(0);

  t.kerb = std::max(g.kerbWidth, 0.0f);
  t.kh = t.kerb > 0.0f ? g.kerbHeight : 0.0f;
  t.depth = std::max(g.roadThickness, 0.01f);
  t.kerbWidth = g.kerbWidth;
  return t;
}

/// Collision surface: kerb, road, kerb, as one strip so a sliding kart meets no seam.
void AddCollisionSurface(Builder& collision, const Track& t, const Color& color) {
  collision.Strip(t.rows, t.order, 4, [&](const Row& r, int c) {
    const float outer = r.half + t.kerb;
    const float xs[4] = {-outer, -r.half, r.half, outer};
    const float ys[4] = {t.kh, 0.0f, 0.0f, t.kh};
    return Vertex{Track::At(r, xs[c], ys[c]), r.up, t.U(r, xs[c])};
  }, color);
}

/// Drawn surface: asphalt and the two edge lines as bands, each with its own colour.
void AddSurfaceBands(Builder& road, const Track& t, const TrackMeshGenerator& g) {
  const float inset = std::max(g.edgeLineInset, 0.0f), line = std::max(g.edgeLineWidth, 0.0f);
  auto bandStrip = [&](std::function<float(const Row&)> left, std::function<float(const Row&)> right,
                       const Color& color) {
    road.Strip(t.rows, t.order, 2, [&](const Row& r, int c) {
      const float x = c == 0 ? left(r) : right(r);
      return Vertex{Track::At(r, x, 0.0f), r.up, t.U(r, x)};
    }, color);
  };
  const bool lines = line > 0.0f && 2.0f * (inset + line) < g.roadWidth;
  if (!lines) {
    bandStrip([](const Row& r) { return -r.half; }, [](const Row& r) { return r.half; }, g.roadColor);
    return;
  }
  auto l0 = [](const Row& r) { return -r.half; };
  auto l1 = [=](const Row& r) { return -r.half + inset; };
  auto l2 = [=](const Row& r) { return -r.half + inset + line; };
  auto r2 = [=](const Row& r) { return r.half - inset - line; };
  auto r1 = [=](const Row& r) { return r.half - inset; };
  auto r0 = [](const Row& r) { return r.half; };
  if (inset > 0.0f) bandStrip(l0, l1, g.roadColor);
  bandStrip(l1, l2, g.lineColor);
  bandStrip(l2, r2, g.roadColor);
  bandStrip(r2, r1, g.lineColor);
  if (inset > 0.0f) bandStrip(r1, r0, g.roadColor);
}

/// Kerbs ramp up outwards, in alternating stripes; each stripe has its own vertices so its
/// colour ends sharply, at exactly the same place as the next stripe begins.
void AddKerbs(Builder& road, const Track& t, const TrackMeshGenerator& g) {
  if (t.kerb <= 0.0f) return;
  const float kerb = t.kerb, kh = t.kh;
  const float rowSpacing = t.length / static_cast<float>(t.rows.size() - 1);
  const int stripeRows = std::max(1, static_cast<int>(std::lround(g.kerbStripeLength / rowSpacing)));
  const float slope = std::sqrt(kerb * kerb + kh * kh);
  int stripe = 0;
  for (std::size_t begin = 0; begin + 1 < t.order.size(); begin += static_cast<std::size_t>(stripeRows), ++stripe) {
    const std::size_t end = std::min(t.order.size() - 1, begin + static_cast<std::size_t>(stripeRows));
    const std::span<const int> span(t.order.data() + begin, end - begin + 1);
    const Color& color = stripe % 2 == 0 ? g.kerbColor : g.kerbAltColor;
    road.Strip(t.rows, span, 2, [&](const Row& r, int c) {
      const Vec3 n = (r.up * kerb + r.right * kh) / slope;
      return c == 0 ? Vertex{Track::At(r, -r.half - kerb, kh), n, 0.0f} : Vertex{Track::At(r, -r.half, 0.0f), n, 0.0f};
    }, color);
    road.Strip(t.rows, span, 2, [&](const Row& r, int c) {
      const Vec3 n = (r.up * kerb - r.right * kh) / slope;
      return c == 0 ? Vertex{Track::At(r, r.half, 0.0f), n, 1.0f} : Vertex{Track::At(r, r.half + kerb, kh), n, 1.0f};
    }, color);
  }
}

/// The slab under the road: side walls and underside, and end caps where an open road starts
/// and ends.
void AddSlab(Builder& road, const Track& t, const Color& color) {
  const float kerb = t.kerb, kh = t.kh, depth = t.depth;
  road.Strip(t.rows, t.order, 2, [&](const Row& r, int c) {
    const float x = -r.half - kerb;
    return Vertex{Track::At(r, x, c == 0 ? -depth : kh), -r.right, 0.0f};
  }, color);
  road.Strip(t.rows, t.order, 2, [&](const Row& r, int c) {
    const float x = r.half + kerb;
    return Vertex{Track::At(r, x, c == 0 ? kh : -depth), r.right, 1.0f};
  }, color);
  road.Strip(t.rows, t.order, 2, [&](const Row& r, int c) {
    const float x = (c == 0 ? -1.0f : 1.0f) * (r.half + kerb);
    return Vertex{Track::At(r, x, -depth), -r.up, 0.5f + 0.5f * (c == 0 ? -1.0f : 1.0f)};
  }, color);
  if (t.loop) return;
  for (const Row* r : {&t.rows.front(), &t.rows.back()}) {
    const Vec3 n = r == &t.rows.front() ? -r->forward : r->forward;
    const float outer = r->half + kerb;
    const float xs[4] = {-outer, -r->half, r->half, outer};
    const float ys[4] = {kh, 0.0f, 0.0f, kh};
    for (int k = 0; k < 3; ++k) {
      const Vec3 corners[4] = {Track::At(*r, xs[k], -depth), Track::At(*r, xs[k + 1], -depth),
                               Track::At(*r, xs[k + 1], ys[k + 1]), Track::At(*r, xs[k], ys[k])};
      road.Face(corners, n, color);
    }
  }
}

/// The road's rows, running on past the ends of an open road when asked.
std::vector<Row> GroundRows(const Track& t, const TrackMeshGenerator& g) {
  std::vector<Row> groundRows = t.rows;
  if (!t.loop && g.groundStartExtension > 0.0f) {
    Row r = t.rows.front();
    r.position -= r.forward * g.groundStartExtension;
    r.distance -= g.groundStartExtension;
    groundRows.insert(groundRows.begin(), r);
  }
  if (!t.loop && g.groundEndExtension > 0.0f) {
    Row r = t.rows.back();
    r.position += r.forward * g.groundEndExtension;
    r.distance += g.groundEndExtension;
    groundRows.push_back(r);
  }
  for (std::size_t i = 0; i < groundRows.size(); ++i) groundRows[i].index = i;
  return groundRows;
}

/// The smallest value within `window` places of each place.
std::vector<float> WindowMin(const std::vector<float>& v, int window) {
  std::vector<float> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    float m = v[i];
    const std::size_t lo = i > static_cast<std::size_t>(window) ? i - static_cast<std::size_t>(window) : 0;
    const std::size_t hi = std::min(v.size() - 1, i + static_cast<std::size_t>(window));
    for (std::size_t k = lo; k <= hi; ++k) m = std::min(m, v[k]);
    out[i] = m;
  }
  return out;
}

/// How far the ground reaches on each side of each row. On the inside of a bend a strip wider
/// than the bend's radius would fold over itself, so each side is kept inside the tightest
/// radius nearby.
void GroundReach(const std::vector<Row>& groundRows, const Track& t, float reach, std::vector<float>& leftReach,
                 std::vector<float>& rightReach) {
  const std::size_t gn = groundRows.size();
  leftReach.assign(gn, reach);
  rightReach.assign(gn, reach);
  const Vec3 levelUp = t.levelUp;
  for (std::size_t i = 1; i + 1 < gn; ++i) {
    auto flat = [&](const Vec3& f) { return Normalized(f - levelUp * glm::dot(f, levelUp)); };
    const Vec3 a = flat(groundRows[i - 1].forward), b = flat(groundRows[i + 1].forward);
    const float turn = std::atan2(glm::dot(glm::cross(a, b), levelUp), glm::dot(a, b));
    const float ds = groundRows[i + 1].distance - groundRows[i - 1].distance;
    if (ds <= 0.0f || turn == 0.0f) continue;
    const float radius = ds / std::abs(turn);
    const float limit = std::max(0.85f * radius, groundRows[i].half + t.kerb + 0.5f);
    // A positive turn swings forward towards the right: the right side is the inside.
    float& inner = turn > 0.0f ? rightReach[i] : leftReach[i];
    inner = std::min(inner, limit);
  }
  const float windowRows = std::ceil(reach / t.spacing);
  const int window = (windowRows >= 0.0f ? static_cast<int>(std::min(windowRows, 1e6f)) : 0) + 1;
  leftReach = WindowMin(leftReach, window);
  rightReach = WindowMin(rightReach, window);
}

/// Ground: a level strip below the road.
void AddGround(Builder& ground, const Track& t, const TrackMeshGenerator& g) {
  const std::vector<Row> groundRows = GroundRows(t, g);
  std::vector<float> leftReach, rightReach;
  GroundReach(groundRows, t, std::max(g.groundWidth, 0.0f), leftReach, rightReach);
  const std::size_t gn = groundRows.size();
  std::vector<int> groundOrder;
  for (std::size_t i = 0; i < (t.loop ? gn - 1 : gn); ++i) groundOrder.push_back(static_cast<int>(i));
  if (t.loop) groundOrder.push_back(0);
  const Vec3 levelUp = t.levelUp;
  ground.Strip(groundRows, groundOrder, 3, [&](const Row& r, int c) {
    const Vec3 centre = r.position - levelUp * g.groundDepth;
    const float x = c == 0 ? -leftReach[r.index] : c == 1 ? 0.0f : rightReach[r.index];
    return Vertex{centre + r.flatRight * x, levelUp, 0.5f * static_cast<float>(c)};
  }, g.groundColor);
}

/// Puts a mesh on the child's filter and a collision mesh on its collider, adding either when
/// missing.
void Show(GameObject& child, const MeshPtr& mesh, const MeshPtr& collisionMesh) {
  MeshFilter* filter = child.GetComponent<MeshFilter>();
  if (!filter) filter = &child.AddComponent<MeshFilter>();
  filter->mesh = mesh;
  MeshCollider* collider = child.GetComponent<MeshCollider>();
  if (!collider) collider = &child.AddComponent<MeshCollider>();
  collider->SetMesh(collisionMesh);
}

}  // namespace

GameObject& TrackMeshGenerator::Child(Ref<GameObject>& slot, const char* name, int layer) {
  GameObject* child = slot.Get();
  if (!child) {
    if (Transform* existing = transform().Find(name)) child = &existing->gameObject();
  }
  if (!child) {
    Engine& engine = gameObject().engine();
    child = gameObject().isTemplate() ? &engine.CreateTemplate(name, &transform())
                                      : &engine.CreateObject(name, &transform());
  }
  slot = child;
  // The meshes are built in this object's space.
  child->transform().SetLocalPosition(Vec3(0.0f));
  child->transform().SetLocalRotation(kIdentity);
  child->transform().SetLocalScale(Vec3(1.0f));
  child->SetLayer(layer);
  return *child;
}

void TrackMeshGenerator::Build() {
  ++buildCount_;
  const auto version = static_cast<std::uint64_t>(buildCount_);
  SplinePath* source = path.Get();
  if (!source) source = gameObject().GetComponentInParent<SplinePath>();

  Builder road, collision, ground;
  road.vScale = collision.vScale = ground.vScale = 1.0f / std::max(roadWidth, 0.01f);
  const Spline* spline = source ? &source->spline() : nullptr;
  if (spline && !spline->empty() && spline->length() > 0.0f) {
    const Track track = SampleTrack(*this, *spline);
    AddCollisionSurface(collision, track, roadColor);
    // The drawn road (asphalt, lines, kerbs, slab) only makes a picture: a run that never draws
    // gets an empty mesh for it. The collision surface and the ground are built either way.
    if (!gameObject().engine().neverDrawn()) {
      AddSurfaceBands(road, track, *this);
      AddKerbs(road, track, *this);
      AddSlab(road, track, undersideColor);
    }
    AddGround(ground, track, *this);
  }
  roadMesh_ = Finish(road, version);
  roadCollisionMesh_ = Finish(collision, version);
  groundMesh_ = Finish(ground, version);

  Show(Child(roadObject_, "Road", roadLayer), roadMesh_, roadCollisionMesh_);
  Show(Child(groundObject_, "Ground", groundLayer), groundMesh_, groundMesh_);
  onBuildFinished.Raise();
}

void TrackMeshGenerator::Visit(FieldVisitor& v) {
  v("path", path, "roadObject_", roadObject_, "groundObject_", groundObject_, "onBuildFinished", onBuildFinished);
}

}  // namespace rk
