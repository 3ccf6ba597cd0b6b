#include "engine/physics/detail/MeshShapeCache.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/physics/detail/CompoundChild.h"
#include "engine/physics/detail/SphereOnMesh.h"

namespace rk::detail {

namespace {

/// Marks the shapes built here among Bullet's (in the shape's user index).
constexpr int kFilteredMeshMark = 0x524b4d53;

struct Cache {
  /// Several shapes may share a key (a hash); each holds its full geometry to tell them apart.
  std::unordered_multimap<std::uint64_t, std::shared_ptr<const MeshShape>> shapes;
  std::size_t builds = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

/// A hash of the bytes, eight at a time: a track's road is a few hundred kilobytes, looked up
/// on every load, and a byte at a time cost more than the rest of the lookup together.
std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 31;
  }
  for (; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

/// The geometry Bullet is given: scale baked in, broken and degenerate triangles left out.
void Bake(const MeshData& mesh, const Vec3& scale, std::vector<btScalar>& vertices, std::vector<int>& indices) {
  vertices.reserve(mesh.positions.size() * 3);
  for (const Vec3& p : mesh.positions) {
    const Vec3 v = p * scale;
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
  }
  const std::size_t n = mesh.positions.size();
  indices.reserve(mesh.indices.size());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = mesh.indices[i];
    const std::uint32_t b = mesh.indices[i + 1];
    const std::uint32_t c = mesh.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;  // a broken index is skipped, not read out of bounds
    const Vec3 e = glm::cross(mesh.positions[b] * scale - mesh.positions[a] * scale,
                              mesh.positions[c] * scale - mesh.positions[a] * scale);
    if (glm::dot(e, e) < 1e-16f) continue;  // degenerate triangles have no normal to slide on
    indices.insert(indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
}

/// The sphere whose contacts with a mesh are being found on this thread, in the mesh's space.
struct SphereQuery {
  const btCollisionShape* mesh = nullptr;
  const void* asker = nullptr;  ///< the contact test asking, whose leaf cache is used
  btVector3 centre{0, 0, 0};
  btScalar reach = 0;  ///< radius plus the farthest a contact point may lie
};
thread_local SphereQuery tSphereQuery;

/// Passes on the triangles that meet the (widened) query box, or that come within reach of the
/// sphere when one is known.
struct TriangleFilter final : btTriangleCallback {
  btTriangleCallback* next = nullptr;
  btVector3 boxMin;
  btVector3 boxMax;
  const SphereQuery* sphere = nullptr;
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    const bool near = sphere ? TriangleDistanceSquared(triangle, sphere->centre) <= sphere->reach * sphere->reach
                             : TriangleMeetsBox(triangle, boxMin, boxMax);
    if (near) next->processTriangle(triangle, partId, triangleIndex);
  }
};

/// Each triangle handed on by the mesh, tested against the sphere as the stock convex-against-mesh
/// test does for a sphere: the same box check, the same early out on either side of the
/// triangle's plane, then the stock sphere-against-triangle detector writing into the pair's
/// manifold. The stock test gets there through a pair test made, run and freed for every
/// triangle; this one runs the detector in place, which gives the same contacts.
struct SphereTriangleTests final : btTriangleCallback {
  const btCollisionObjectWrapper* sphereWrap = nullptr;
  const btCollisionObjectWrapper* meshWrap = nullptr;
  btSphereShape* sphere = nullptr;
  btManifoldResult* result = nullptr;
  btPersistentManifold* manifold = nullptr;
  const btDispatcherInfo* info = nullptr;
  btVector3 aabbMin{0, 0, 0};
  btVector3 aabbMax{0, 0, 0};
  btScalar triangleMargin = 0;
  btMatrix3x3 toSphere;  ///< the inverse of the sphere's turn, worked out once for every triangle

  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    if (!TestTriangleAgainstAabb2(triangle, aabbMin, aabbMax)) return;
    // Out early when the sphere lies wholly to one side of the triangle's plane.
    const btTransform& meshPose = meshWrap->getWorldTransform();
    const btTransform& spherePose = sphereWrap->getWorldTransform();
    const btVector3 v0 = meshPose * triangle[0];
    const btVector3 v1 = meshPose * triangle[1];
    const btVector3 v2 = meshPose * triangle[2];
    btVector3 normal = (v1 - v0).cross(v2 - v0);
    normal.normalize();
    const btScalar threshold = manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    for (int side = 0; side < 2; ++side) {
      if (side == 1) normal *= -1;
      const btVector3 local = sphere->localGetSupportingVertex(toSphere * normal);
      const btVector3 world = spherePose * local;
      if (normal.dot(v0) - normal.dot(world) > threshold) return;
    }
    btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
    shape.setMargin(triangleMargin);
    btCollisionObjectWrapper triangleWrap(meshWrap, &shape, meshWrap->getCollisionObject(), meshPose, partId,
                                          triangleIndex);
    const bool meshFirst = result->getBody0Internal() == meshWrap->getCollisionObject();
    const btCollisionObjectWrapper* kept = meshFirst ? result->getBody0Wrap() : result->getBody1Wrap();
    if (meshFirst) {
      result->setBody0Wrap(&triangleWrap);
      result->setShapeIdentifiersA(partId, triangleIndex);
    } else {
      result->setBody1Wrap(&triangleWrap);
      result->setShapeIdentifiersB(partId, triangleIndex);
    }
    result->setPersistentManifold(manifold);
    SphereTriangleDetector detector(sphere, &shape, threshold);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
    input.m_transformA = spherePose;
    input.m_transformB = triangleWrap.getWorldTransform();
    detector.getClosestPoints(input, *result, info->m_debugDraw, false);
    if (result->getBody0Internal() == meshWrap->getCollisionObject()) result->setBody0Wrap(kept);
    else result->setBody1Wrap(kept);
  }
};

/// The stock sphere-against-mesh test, told first where the sphere is, with each triangle tested
/// in place (above). It adds nothing to the stock algorithm's size, so the dispatcher's pool holds
/// it as it is.
class SphereMeshAlgorithm final : public btConvexConcaveCollisionAlgorithm {
 public:
  using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const bool sphereFirst = w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* sphereWrap = sphereFirst ? w0 : w1;
    const btCollisionObjectWrapper* meshWrap = sphereFirst ? w1 : w0;
    auto* sphere = const_cast<btSphereShape*>(static_cast<const btSphereShape*>(sphereWrap->getCollisionShape()));
    // Contact points are kept up to the breaking distance: the world's, or the shapes' own when
    // the dispatcher scales it by their size. The larger of the two keeps every one.
    const btScalar own = std::min(sphereWrap->getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                  meshWrap->getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
    SphereQuery& q = tSphereQuery;
    q.mesh = meshWrap->getCollisionShape();
    q.asker = this;
    q.centre = meshWrap->getWorldTransform().invXform(sphereWrap->getWorldTransform().getOrigin());
    q.reach = sphere->getRadius() + std::max(gContactBreakingThreshold, own) + result->m_closestPointDistanceThreshold +
              meshWrap->getCollisionShape()->getMargin();
    const btCollisionShape* meshShape = meshWrap->getCollisionShape();
    thread_local btManifoldArray manifolds;
    manifolds.resize(0);
    getAllContactManifolds(manifolds);
    btPersistentManifold* manifold = manifolds.size() == 1 ? manifolds[0] : nullptr;
    manifolds.resize(0);
    if (!manifold || !meshShape->isConcave() || meshShape->getShapeType() == SDF_SHAPE_PROXYTYPE ||
        result->m_closestPointDistanceThreshold > 0) {
      btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, result);
      q.mesh = nullptr;
      return;
    }
    // What the stock test does for a sphere: the sphere's box in the mesh's space, grown by the
    // mesh's margin, asks the mesh for its triangles.
    const auto* concave = static_cast<const btConcaveShape*>(meshShape);
    SphereTriangleTests tests;
    tests.sphereWrap = sphereWrap;
    tests.meshWrap = meshWrap;
    tests.sphere = sphere;
    tests.result = result;
    tests.manifold = manifold;
    tests.info = &info;
    tests.triangleMargin = concave->getMargin();
    tests.toSphere = sphereWrap->getWorldTransform().getBasis().inverse();
    result->setPersistentManifold(manifold);
    btTransform sphereInMesh;
    sphereInMesh = meshWrap->getWorldTransform().inverse() * sphereWrap->getWorldTransform();
    sphere->getAabb(sphereInMesh, tests.aabbMin, tests.aabbMax);
    const btScalar extraMargin = tests.triangleMargin + result->m_closestPointDistanceThreshold;
    const btVector3 extra(extraMargin, extraMargin, extraMargin);
    tests.aabbMax += extra;
    tests.aabbMin -= extra;
    manifold->setBodies(sphereWrap->getCollisionObject(), meshWrap->getCollisionObject());
    concave->processAllTriangles(&tests, tests.aabbMin, tests.aabbMax);
    result->refreshContactPoints();
    q.mesh = nullptr;
  }

  template <bool Swapped>
  struct Create final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereMeshAlgorithm));
      return new (mem) SphereMeshAlgorithm(ci, w0, w1, Swapped);
    }
  };
};
static_assert(sizeof(SphereMeshAlgorithm) == sizeof(btConvexConcaveCollisionAlgorithm));

/// A body whose compound holds a single sphere, against a mesh. Against a mesh shape above, the
/// sphere's contacts are worked out directly (SphereMeshContacts) into the manifold of the child's
/// test, wherever the sphere is. Against another mesh: the stock compound test, minus the parts
/// whose answer is known. When the sphere comes well within its own radius of the mesh's box,
/// both of the stock test's box checks (the child against the mesh in the body's frame, and in
/// the world) pass and the child's test is kept, so they are not worked out; the manifolds are
/// refreshed, the child tested and the contacts written exactly as the stock test does. Anything
/// else (more children, a changed compound, a closest-points query, a sphere near the edge of the
/// mesh's box) goes to the stock test, which shares this one's state.
class SingleSphereMeshAlgorithm final : public SingleSphereCompoundAlgorithm {
 public:
  using SingleSphereCompoundAlgorithm::SingleSphereCompoundAlgorithm;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper* bodyWrap = BodyWrap(w0, w1);
    const btCollisionObjectWrapper* meshWrap = OtherWrap(w0, w1);
    const auto* compound = static_cast<const btCompoundShape*>(bodyWrap->getCollisionShape());
    const btSphereShape* sphere = OneSphere(*compound, *result);
    if (!sphere) {
      btCompoundCollisionAlgorithm::processCollision(w0, w1, info, result);
      return;
    }
    const btTransform childWorld = bodyWrap->getWorldTransform() * compound->getChildTransform(0);
    // A mesh shape above gives the sphere's contacts itself, wherever the sphere is.
    if (const FilteredMeshShape* mesh = AsFilteredMesh(meshWrap->getCollisionShape());
        mesh && FastContacts(*mesh, bodyWrap, meshWrap, childWorld))
      return;
    btVector3 boxMin;
    btVector3 boxMax;
    meshWrap->getCollisionShape()->getAabb(meshWrap->getWorldTransform(), boxMin, boxMax);
    const btVector3& c = childWorld.getOrigin();
    btScalar far2 = 0;
    btScalar size = 1;
    for (int a = 0; a < 3; ++a) {
      const btScalar out = std::max({boxMin[a] - c[a], c[a] - boxMax[a], btScalar(0)});
      far2 += out * out;
      size = std::max({size, std::abs(c[a]), std::abs(boxMin[a]), std::abs(boxMax[a])});
    }
    // Rounding in the stock checks stays far below this share of the sizes involved.
    const btScalar slack = sphere->getRadius() - btScalar(1e-4) * size;
    if (!(slack > 0) || !(far2 <= slack * slack)) {
      btCompoundCollisionAlgorithm::processCollision(w0, w1, info, result);
      return;
    }
    // The stock test refreshes the child's manifolds first.
    if (btCollisionAlgorithm* child = m_childCollisionAlgorithms[0]) RefreshChildManifolds(*child, *result);
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(meshWrap->getCollisionShape(), sphere))
      return;
    btCollisionObjectWrapper childWrap(bodyWrap, sphere, bodyWrap->getCollisionObject(), childWorld, -1, 0);
    if (!m_childCollisionAlgorithms[0])
      m_childCollisionAlgorithms[0] =
          m_dispatcher->findAlgorithm(&childWrap, meshWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    TestChild(*m_childCollisionAlgorithms[0], bodyWrap, &childWrap, meshWrap, info, *result);
  }

  /// The sphere's contacts with a mesh shape above, worked out directly (SphereMeshContacts) into
  /// the manifold of the child's test; false when the mesh cannot answer that way.
  bool FastContacts(const FilteredMeshShape& mesh, const btCollisionObjectWrapper* bodyWrap,
                    const btCollisionObjectWrapper* meshWrap, const btTransform& childWorld) {
    const btCollisionShape* sphere = static_cast<const btCompoundShape*>(bodyWrap->getCollisionShape())->getChildShape(0);
    btCollisionObjectWrapper childWrap(bodyWrap, sphere, bodyWrap->getCollisionObject(), childWorld, -1, 0);
    if (!m_childCollisionAlgorithms[0])
      m_childCollisionAlgorithms[0] =
          m_dispatcher->findAlgorithm(&childWrap, meshWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    thread_local btManifoldArray manifolds;
    manifolds.resize(0);
    m_childCollisionAlgorithms[0]->getAllContactManifolds(manifolds);
    btPersistentManifold* manifold = manifolds.size() == 1 ? manifolds[0] : nullptr;
    manifolds.resize(0);
    if (!manifold) return false;
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(meshWrap->getCollisionShape(), sphere)) {
      // Layers that do not meet: what was there is only kept up to date, as the stock test does.
      manifold->setBodies(bodyWrap->getCollisionObject(), meshWrap->getCollisionObject());
      if (manifold->getNumContacts())
        manifold->refreshContactPoints(bodyWrap->getWorldTransform(), meshWrap->getWorldTransform());
      return true;
    }
    return SphereMeshContacts(mesh, this, &childWrap, 0, meshWrap, *manifold);
  }

  template <bool Swapped>
  struct Create final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SingleSphereMeshAlgorithm));
      return new (mem) SingleSphereMeshAlgorithm(ci, w0, w1, Swapped);
    }
  };
};
// The dispatcher's pool is sized for the stock algorithms: this one adds nothing to them.
static_assert(sizeof(SingleSphereMeshAlgorithm) == sizeof(btCompoundCollisionAlgorithm));

}  // namespace

void RegisterSphereMeshAlgorithm(btCollisionDispatcher& dispatcher) {
  static SphereMeshAlgorithm::Create<false> sphereFirst;
  static SphereMeshAlgorithm::Create<true> meshFirst;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &sphereFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &meshFirst);
  static SingleSphereMeshAlgorithm::Create<false> compoundFirst;
  static SingleSphereMeshAlgorithm::Create<true> compoundSecond;
  dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &compoundFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &compoundSecond);
}

btScalar TriangleDistanceSquared(const btVector3* triangle, const btVector3& point) {
  // Which feature of the triangle is nearest, from the point's place against each edge and corner.
  const btVector3& a = triangle[0];
  const btVector3& b = triangle[1];
  const btVector3& c = triangle[2];
  const btVector3 ab = b - a, ac = c - a, ap = point - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return ap.length2();  // corner a
  const btVector3 bp = point - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return bp.length2();  // corner b
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return (ap - ab * (d1 / (d1 - d3))).length2();  // edge ab
  const btVector3 cp = point - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return cp.length2();  // corner c
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return (ap - ac * (d2 / (d2 - d6))).length2();  // edge ac
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return (bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))).length2();  // edge bc
  const btScalar sum = va + vb + vc;
  if (!(std::abs(sum) > 0)) return 0;  // degenerate: never left out
  const btVector3 onFace = a + ab * (vb / sum) + ac * (vc / sum);
  return (point - onFace).length2();
}

bool TriangleMeetsBox(const btVector3* triangle, const btVector3& boxMin, const btVector3& boxMax) {
  // The box's own axes first: the cheapest test, and the one the tree walk nearly passed already.
  for (int a = 0; a < 3; ++a) {
    const btScalar x0 = triangle[0][a], x1 = triangle[1][a], x2 = triangle[2][a];
    if (std::min({x0, x1, x2}) > boxMax[a] || std::max({x0, x1, x2}) < boxMin[a]) return false;
  }
  const btScalar hx = (boxMax.x() - boxMin.x()) * btScalar(0.5);
  const btScalar hy = (boxMax.y() - boxMin.y()) * btScalar(0.5);
  const btScalar hz = (boxMax.z() - boxMin.z()) * btScalar(0.5);
  const btVector3 centre = (boxMin + boxMax) * btScalar(0.5);
  const btVector3 v0 = triangle[0] - centre, v1 = triangle[1] - centre, v2 = triangle[2] - centre;
  // Each box axis crossed with each edge. Two of the three corners project alike on an axis
  // crossed with their own edge, so only the corner off the edge and one on it are needed.
  auto separated = [](btScalar p, btScalar q, btScalar r) { return std::min(p, q) > r || std::max(p, q) < -r; };
  const btVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
  const btVector3* on[3] = {&v0, &v1, &v2};   // a corner on each edge
  const btVector3* off[3] = {&v2, &v0, &v1};  // the corner off it
  for (int i = 0; i < 3; ++i) {
    const btVector3& e = edges[i];
    const btVector3& p = *on[i];
    const btVector3& q = *off[i];
    const btScalar ax = std::abs(e.x()), ay = std::abs(e.y()), az = std::abs(e.z());
    // x cross e = (0, -ez, ey)
    if (separated(-e.z() * p.y() + e.y() * p.z(), -e.z() * q.y() + e.y() * q.z(), hy * az + hz * ay)) return false;
    // y cross e = (ez, 0, -ex)
    if (separated(e.z() * p.x() - e.x() * p.z(), e.z() * q.x() - e.x() * q.z(), hx * az + hz * ax)) return false;
    // z cross e = (-ey, ex, 0)
    if (separated(-e.y() * p.x() + e.x() * p.y(), -e.y() * q.x() + e.x() * q.y(), hx * ay + hy * ax)) return false;
  }
  // The triangle's plane.
  const btVector3 n = edges[0].cross(edges[1]);
  const btScalar reach = hx * std::abs(n.x()) + hy * std::abs(n.y()) + hz * std::abs(n.z());
  return std::abs(n.dot(v0)) <= reach;
}

void FilteredMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const {
  if (!filter) {
    if (edgeQueries_ && AnswerEdgeQuery(callback, aabbMin, aabbMax)) return;
    btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
    return;
  }
  TriangleFilter f;
  f.next = callback;
  if (tSphereQuery.mesh == this) f.sphere = &tSphereQuery;
  const btVector3 widen(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  f.boxMin = aabbMin - widen;
  f.boxMax = aabbMax + widen;
  // A sphere resting on or rolling over the mesh asks about nearly the same box every step.
  if (f.sphere && tSphereQuery.asker &&
      ProcessFromLeafCache(leafCaches_[tSphereQuery.asker], &f, aabbMin, aabbMax, tSphereQuery.centre, tSphereQuery.reach))
    return;
  btBvhTriangleMeshShape::processAllTriangles(&f, aabbMin, aabbMax);
}

bool FilteredMeshShape::CacheServes(const LeafCache& cache, const btVector3& aabbMin, const btVector3& aabbMax,
                                    btScalar reach) {
  const btVector3 extent = aabbMax - aabbMin;
  const bool sameSphere = reach <= cache.reach && extent.x() >= cache.queryExtent.x() - kExtentSlack &&
                          extent.y() >= cache.queryExtent.y() - kExtentSlack &&
                          extent.z() >= cache.queryExtent.z() - kExtentSlack;
  return sameSphere && aabbMin.x() >= cache.boxMin.x() && aabbMin.y() >= cache.boxMin.y() &&
         aabbMin.z() >= cache.boxMin.z() && aabbMax.x() <= cache.boxMax.x() && aabbMax.y() <= cache.boxMax.y() &&
         aabbMax.z() <= cache.boxMax.z();
}

bool FilteredMeshShape::TrianglesNearSphere(const void* asker, btTriangleCallback* callback, const btVector3& centre,
                                            btScalar reach) const {
  if (!filter) return false;
  const btVector3 around(reach, reach, reach);
  return ProcessFromLeafCache(leafCaches_[asker], callback, centre - around, centre + around, centre, reach);
}

void FilteredMeshShape::BuildFaces(const std::vector<btScalar>& vertices, const std::vector<int>& indices) {
  faces_.assign(indices.size() / 3, Face{});
  auto corner = [&](std::size_t i) {
    const std::size_t v = 3 * static_cast<std::size_t>(indices[i]);
    return btVector3(vertices[v], vertices[v + 1], vertices[v + 2]);
  };
  for (std::size_t t = 0; t < faces_.size(); ++t) {
    const btVector3 c[3] = {corner(3 * t), corner(3 * t + 1), corner(3 * t + 2)};
    btVector3 n = (c[1] - c[0]).cross(c[2] - c[0]);
    const btScalar length = n.length();
    if (!(length > SIMD_EPSILON)) continue;  // left without a face: the nearest-point test answers
    Face& f = faces_[t];
    n /= length;
    f.normal = n;
    f.offset = n.dot(c[0]);
    for (int e = 0; e < 3; ++e) {
      const btVector3& from = c[e];
      const btVector3& to = c[(e + 1) % 3];
      btVector3 in = n.cross(to - from);  // toward the face for either winding of the normal
      in.normalize();
      f.inward[e] = in;
      f.inwardOffset[e] = in.dot(from);
    }
  }
}

void FilteredMeshShape::NeedEdgeInfo() const {
  btTriangleInfoMap* map = deferredEdgeInfo_;
  if (!map || getTriangleInfoMap()) return;
  deferredEdgeInfo_ = nullptr;
  auto& self = const_cast<FilteredMeshShape&>(*this);
  const bool filtering = filter;
  self.filter = false;  // the builder walks the whole tree, unfiltered
  self.BuildEdgeInfo(*map);
  self.filter = filtering;
}

const FilteredMeshShape* AsFilteredMesh(const btCollisionShape* shape) {
  return shape && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && shape->getUserIndex() == kFilteredMeshMark
             ? static_cast<const FilteredMeshShape*>(shape)
             : nullptr;
}

bool FilteredMeshShape::ProcessFromLeafCache(LeafCache& cache, btTriangleCallback* callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax, const btVector3& centre, btScalar reach) const {
  if (cache.valid && cache.leaves.empty() && CacheServes(cache, aabbMin, aabbMax, reach))
    return true;  // nothing of the mesh near (a kart over the ground far below the road, or in the air)
  btOptimizedBvh* bvh = const_cast<FilteredMeshShape*>(this)->getOptimizedBvh();
  const btStridingMeshInterface* mesh = getMeshInterface();
  if (!bvh || !bvh->isQuantized() || !mesh || mesh->getNumSubParts() != 1) return false;
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  if (nodes.size() == 0) return false;
  // How far around a query the cache reaches: a kart moves well under a unit a step.
  constexpr btScalar kReach = 1.5;
  // The leaves were kept for a sphere of this size and reach, whose centre a query box inside the
  // cache's own can be no farther than kReach from on any axis.
  const btVector3 extent = aabbMax - aabbMin;
  const bool inside = cache.valid && CacheServes(cache, aabbMin, aabbMax, reach);
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase,
                                                    indexStride, numFaces, indexType, 0);
  const bool known = vertexType == PHY_FLOAT && indexType == PHY_INTEGER;
  if (!known) {
    mesh->unLockReadOnlyVertexBase(0);
    cache.valid = false;
    return false;
  }
  const btVector3& scale = mesh->getScaling();
  btVector3 triangle[3];
  auto load = [&](const btQuantizedBvhNode& node) {
    const auto* index = reinterpret_cast<const int*>(indexBase + node.getTriangleIndex() * indexStride);
    for (int j = 2; j >= 0; --j) {
      const auto* v = reinterpret_cast<const float*>(vertexBase + index[j] * vertexStride);
      triangle[j] = btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
    }
  };
  unsigned short qMin[3], qMax[3];
  if (!inside) {
    // Refill: walk the tree once for the wider box, keeping its leaves in the walk's order.
    cache.boxMin = aabbMin - btVector3(kReach, kReach, kReach);
    cache.boxMax = aabbMax + btVector3(kReach, kReach, kReach);
    cache.leaves.clear();
    bvh->quantizeWithClamp(qMin, cache.boxMin, 0);
    bvh->quantizeWithClamp(qMax, cache.boxMax, 1);
    // The nodes in use: the root's subtree (the array has room for one more).
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
    // A later query the cache serves has its box inside the cache's, so its centre lies within
    // kReach of this one on every axis: a triangle farther than the reach plus that diagonal (and
    // a little for rounding) from this centre is out of that query's reach too.
    const btScalar keep = reach + (kReach + kExtentSlack) * btScalar(1.7321) + btScalar(0.01);
    for (int i = 0; i < end;) {
      const btQuantizedBvhNode& node = nodes[i];
      const bool overlap =
          testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
      const bool leaf = node.isLeafNode();
      if (leaf && overlap) {
        load(node);
        if (TriangleDistanceSquared(triangle, centre) <= keep * keep) {
          Leaf& kept = cache.leaves.emplace_back();
          for (int a = 0; a < 3; ++a) {
            kept.boxMin[a] = node.m_quantizedAabbMin[a];
            kept.boxMax[a] = node.m_quantizedAabbMax[a];
            kept.triangle[a] = triangle[a];
          }
          kept.partId = node.getPartId();
          kept.triangleIndex = node.getTriangleIndex();
        }
      }
      i += (overlap || leaf) ? 1 : node.getEscapeIndex();
    }
    cache.reach = reach;
    cache.queryExtent = extent;
    cache.valid = true;
  }
  // The leaves the stock walk would report for this box: a leaf is reported when its own box
  // meets the query's (every box above it holds its box).
  bvh->quantizeWithClamp(qMin, aabbMin, 0);
  bvh->quantizeWithClamp(qMax, aabbMax, 1);
  mesh->unLockReadOnlyVertexBase(0);
  for (const Leaf& kept : cache.leaves) {
    if (!testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, kept.boxMin, kept.boxMax)) continue;
    triangle[0] = kept.triangle[0];
    triangle[1] = kept.triangle[1];
    triangle[2] = kept.triangle[2];
    callback->processTriangle(triangle, kept.partId, kept.triangleIndex);
  }
  return true;
}

btScalar FilteredMeshShape::getContactBreakingThreshold(btScalar defaultContactThresholdFactor) const {
  if (defaultContactThresholdFactor != thresholdFactor_) {
    threshold_ = btBvhTriangleMeshShape::getContactBreakingThreshold(defaultContactThresholdFactor);
    thresholdFactor_ = defaultContactThresholdFactor;
  }
  return threshold_;
}

std::shared_ptr<const MeshShape> CachedMeshShape(const MeshData& mesh, const Vec3& scale) {
  auto entry = std::make_shared<MeshShape>();
  Bake(mesh, scale, entry->vertices, entry->indices);
  if (entry->indices.empty()) return nullptr;
  std::uint64_t key = 1469598103934665603ull;
  key = Mix(key, entry->vertices.data(), entry->vertices.size() * sizeof(btScalar));
  key = Mix(key, entry->indices.data(), entry->indices.size() * sizeof(int));
  Cache& cache = TheCache();
  const auto [from, to] = cache.shapes.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second->vertices == entry->vertices && it->second->indices == entry->indices) return it->second;

  entry->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(entry->indices.size() / 3), entry->indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(entry->vertices.size() / 3), entry->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  entry->shape = std::make_unique<FilteredMeshShape>(entry->array.get(), true);
  entry->shape->setMargin(0);
  entry->shape->setUserIndex(kFilteredMeshMark);
  entry->shape->BuildFaces(entry->vertices, entry->indices);
  entry->edgeInfo = std::make_unique<btTriangleInfoMap>();
  entry->shape->DeferEdgeInfo(entry->edgeInfo.get());
  entry->shape->filter = true;
  ++cache.builds;
  cache.shapes.emplace(key, entry);
  return entry;
}

MeshShapeCacheStats MeshShapeCacheInfo() {
  const Cache& cache = TheCache();
  return {cache.shapes.size(), cache.builds};
}

}  // namespace rk::detail
