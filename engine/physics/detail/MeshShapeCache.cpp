#include "engine/physics/detail/MeshShapeCache.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace rk::detail {

namespace {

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

/// A body whose compound holds a single sphere, against a mesh: the stock compound test, minus
/// the parts whose answer is known. When the sphere comes well within its own radius of the
/// mesh's box, both of the stock test's box checks (the child against the mesh in the body's
/// frame, and in the world) pass and the child's test is kept, so they are not worked out; the
/// manifolds are refreshed, the child tested and the contacts written exactly as the stock test
/// does. Anything else (more children, a changed compound, a closest-points query, a sphere near
/// the edge of the mesh's box) goes to the stock test, which shares this one's state.
class SingleSphereMeshAlgorithm final : public btCompoundCollisionAlgorithm {
 public:
  using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper* bodyWrap = m_isSwapped ? w1 : w0;
    const btCollisionObjectWrapper* meshWrap = m_isSwapped ? w0 : w1;
    const auto* compound = static_cast<const btCompoundShape*>(bodyWrap->getCollisionShape());
    if (compound->getUpdateRevision() != m_compoundShapeRevision || m_childCollisionAlgorithms.size() != 1 ||
        compound->getNumChildShapes() != 1 || !compound->getDynamicAabbTree() ||
        compound->getChildShape(0)->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
        result->m_closestPointDistanceThreshold > 0) {
      btCompoundCollisionAlgorithm::processCollision(w0, w1, info, result);
      return;
    }
    const auto* sphere = static_cast<const btSphereShape*>(compound->getChildShape(0));
    const btTransform childWorld = bodyWrap->getWorldTransform() * compound->getChildTransform(0);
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
    if (btCollisionAlgorithm* child = m_childCollisionAlgorithms[0]) {
      thread_local btManifoldArray manifolds;
      manifolds.resize(0);
      child->getAllContactManifolds(manifolds);
      for (int m = 0; m < manifolds.size(); ++m) {
        if (manifolds[m]->getNumContacts()) {
          result->setPersistentManifold(manifolds[m]);
          result->refreshContactPoints();
          result->setPersistentManifold(nullptr);
        }
      }
      manifolds.resize(0);
    }
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(meshWrap->getCollisionShape(), sphere))
      return;
    btCollisionObjectWrapper childWrap(bodyWrap, sphere, bodyWrap->getCollisionObject(), childWorld, -1, 0);
    if (!m_childCollisionAlgorithms[0])
      m_childCollisionAlgorithms[0] =
          m_dispatcher->findAlgorithm(&childWrap, meshWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    btCollisionAlgorithm* child = m_childCollisionAlgorithms[0];
    const bool bodyFirst = result->getBody0Internal() == bodyWrap->getCollisionObject();
    const btCollisionObjectWrapper* kept = bodyFirst ? result->getBody0Wrap() : result->getBody1Wrap();
    if (bodyFirst) {
      result->setBody0Wrap(&childWrap);
      result->setShapeIdentifiersA(-1, 0);
    } else {
      result->setBody1Wrap(&childWrap);
      result->setShapeIdentifiersB(-1, 0);
    }
    child->processCollision(&childWrap, meshWrap, info, result);
    if (bodyFirst) result->setBody0Wrap(kept);
    else result->setBody1Wrap(kept);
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

bool FilteredMeshShape::ProcessFromLeafCache(LeafCache& cache, btTriangleCallback* callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax, const btVector3& centre, btScalar reach) const {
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
  const btScalar shrink = btScalar(1e-3);
  const bool sameSphere = reach <= cache.reach && extent.x() >= cache.queryExtent.x() - shrink &&
                          extent.y() >= cache.queryExtent.y() - shrink && extent.z() >= cache.queryExtent.z() - shrink;
  const bool inside = cache.valid && sameSphere && aabbMin.x() >= cache.boxMin.x() &&
                      aabbMin.y() >= cache.boxMin.y() && aabbMin.z() >= cache.boxMin.z() &&
                      aabbMax.x() <= cache.boxMax.x() && aabbMax.y() <= cache.boxMax.y() &&
                      aabbMax.z() <= cache.boxMax.z();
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
    const btScalar keep = reach + (kReach + shrink) * btScalar(1.7321) + btScalar(0.01);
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

namespace {

bool SameBits(const btVector3& a, const btVector3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  return true;
}

}  // namespace

void FilteredMeshShape::BuildEdgeInfo(btTriangleInfoMap& map) {
  edgeQueries_.reset();
  btOptimizedBvh* bvh = getOptimizedBvh();
  const btStridingMeshInterface* mesh = getMeshInterface();
  if (getTriangleInfoMap() || !bvh || !bvh->isQuantized() || !mesh || mesh->getNumSubParts() != 1) {
    btGenerateInternalEdgeInfo(this, &map);
    return;
  }
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                         numFaces, indexType, 0);
  const btVector3& scale = mesh->getScaling();
  // A corner as both the builder and the tree walk load it.
  auto vertex = [&](int v) {
    const auto* f = reinterpret_cast<const float*>(vertexBase + v * vertexStride);
    return btVector3(f[0] * scale.getX(), f[1] * scale.getY(), f[2] * scale.getZ());
  };
  auto corner = [&](int t, int j) { return reinterpret_cast<const int*>(indexBase + t * indexStride)[j]; };
  bool known = vertexType == PHY_FLOAT && indexType == PHY_INTEGER && numFaces > 0 && numVerts > 0;
  for (int t = 0; known && t < numFaces; ++t)
    for (int j = 0; j < 3; ++j)
      if (corner(t, j) < 0 || corner(t, j) >= numVerts) known = false;
  for (int v = 0; known && v < numVerts; ++v) {
    const btVector3 c = vertex(v);
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z())) known = false;
  }
  // Each triangle's leaf in the tree.
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  std::vector<int> leafOf(known ? static_cast<std::size_t>(numFaces) : 0, -1);
  const int end = nodes.size() == 0 ? 0 : nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  for (int i = 0; known && i < end; ++i) {
    const btQuantizedBvhNode& node = nodes[i];
    if (!node.isLeafNode()) continue;
    const int t = node.getTriangleIndex();
    if (node.getPartId() != 0 || t < 0 || t >= numFaces || leafOf[static_cast<std::size_t>(t)] >= 0) known = false;
    else leafOf[static_cast<std::size_t>(t)] = i;
  }
  for (int t = 0; known && t < numFaces; ++t)
    if (leafOf[static_cast<std::size_t>(t)] < 0) known = false;
  if (!known) {
    mesh->unLockReadOnlyVertexBase(0);
    btGenerateInternalEdgeInfo(this, &map);
    return;
  }
  // Vertices that the builder may count as one corner (nearer than its threshold; found in the
  // grid cells round each) are put in one group: a triangle meets another's corner only through
  // a vertex of that corner's group.
  const btScalar near2 = map.m_equalVertexThreshold;
  const btScalar reach = btScalar(2) * std::sqrt(std::max(near2, btScalar(0)));
  constexpr btScalar kCell = btScalar(0.01);
  struct Filed {
    std::int64_t x, y, z;
    int vertex;
    bool operator<(const Filed& o) const {
      return x != o.x ? x < o.x : y != o.y ? y < o.y : z != o.z ? z < o.z : vertex < o.vertex;
    }
  };
  auto cellOf = [](btScalar v) { return static_cast<std::int64_t>(std::floor(v / kCell)); };
  std::vector<int> group(static_cast<std::size_t>(numVerts));
  for (int v = 0; v < numVerts; ++v) group[static_cast<std::size_t>(v)] = v;
  auto root = [&group](int v) {
    while (group[static_cast<std::size_t>(v)] != v) v = group[static_cast<std::size_t>(v)] = group[static_cast<std::size_t>(group[static_cast<std::size_t>(v)])];
    return v;
  };
  {
    std::vector<Filed> filed;
    filed.reserve(static_cast<std::size_t>(numVerts));
    for (int v = 0; v < numVerts; ++v) {
      const btVector3 c = vertex(v);
      filed.push_back({cellOf(c.x()), cellOf(c.y()), cellOf(c.z()), v});
    }
    std::sort(filed.begin(), filed.end());
    for (int v = 0; v < numVerts; ++v) {
      const btVector3 c = vertex(v);
      const btScalar slack =
          reach + btScalar(1e-6) * std::max({std::abs(c.x()), std::abs(c.y()), std::abs(c.z()), btScalar(1)});
      for (std::int64_t x = cellOf(c.x() - slack); x <= cellOf(c.x() + slack); ++x)
        for (std::int64_t y = cellOf(c.y() - slack); y <= cellOf(c.y() + slack); ++y)
          for (std::int64_t z = cellOf(c.z() - slack); z <= cellOf(c.z() + slack); ++z)
            for (auto it = std::lower_bound(filed.begin(), filed.end(), Filed{x, y, z, -1});
                 it != filed.end() && it->x == x && it->y == y && it->z == z; ++it) {
              if (it->vertex == v || (vertex(it->vertex) - c).length2() >= near2) continue;
              const int a = root(v), b = root(it->vertex);
              if (a != b) group[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
    }
  }
  for (int v = 0; v < numVerts; ++v) group[static_cast<std::size_t>(v)] = root(v);
  // The triangles at each group, as lists in one array.
  std::vector<int> at(static_cast<std::size_t>(numVerts) + 1, 0);
  for (int t = 0; t < numFaces; ++t)
    for (int j = 0; j < 3; ++j) ++at[static_cast<std::size_t>(group[static_cast<std::size_t>(corner(t, j))]) + 1];
  for (std::size_t g = 1; g < at.size(); ++g) at[g] += at[g - 1];
  std::vector<int> triangles(static_cast<std::size_t>(at.back()));
  {
    std::vector<int> fill(at.begin(), at.end() - 1);
    for (int t = 0; t < numFaces; ++t)
      for (int j = 0; j < 3; ++j)
        triangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(group[static_cast<std::size_t>(corner(t, j))])]++)] = t;
  }
  auto queries = std::make_unique<EdgeQueries>();
  queries->start.reserve(static_cast<std::size_t>(numFaces) + 1);
  std::vector<int> near;
  for (int a = 0; a < numFaces; ++a) {
    queries->start.push_back(static_cast<int>(queries->leaves.size()));
    const btVector3 ca[3] = {vertex(corner(a, 0)), vertex(corner(a, 1)), vertex(corner(a, 2))};
    near.clear();
    for (int i = 0; i < 3; ++i) {
      const auto g = static_cast<std::size_t>(group[static_cast<std::size_t>(corner(a, i))]);
      for (int k = at[g]; k < at[g + 1]; ++k)
        if (triangles[static_cast<std::size_t>(k)] != a) near.push_back(triangles[static_cast<std::size_t>(k)]);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    const std::size_t first = queries->leaves.size();
    for (const int b : near) {
      // Corners the builder counts as shared, pair by pair, as it does.
      const btVector3 cb[3] = {vertex(corner(b, 0)), vertex(corner(b, 1)), vertex(corner(b, 2))};
      int shared = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if ((ca[i] - cb[j]).length2() < near2) ++shared;
      if (shared >= 2) queries->leaves.push_back(leafOf[static_cast<std::size_t>(b)]);
    }
    std::sort(queries->leaves.begin() + static_cast<std::ptrdiff_t>(first), queries->leaves.end());
  }
  queries->start.push_back(static_cast<int>(queries->leaves.size()));
  mesh->unLockReadOnlyVertexBase(0);
  // The lists above go before the builder runs; only the answers stay.
  std::vector<int>().swap(group);
  std::vector<int>().swap(at);
  std::vector<int>().swap(triangles);
  std::vector<int>().swap(leafOf);
  queries->leaves.shrink_to_fit();
  edgeQueries_ = std::move(queries);
  btGenerateInternalEdgeInfo(this, &map);
  edgeQueries_.reset();
}

bool FilteredMeshShape::AnswerEdgeQuery(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  EdgeQueries& q = *edgeQueries_;
  const int a = q.next++;
  const btStridingMeshInterface* mesh = getMeshInterface();
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  const btVector3& scale = mesh->getScaling();
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                         numFaces, indexType, 0);
  auto load = [&](int t, btVector3 (&triangle)[3]) {
    const auto* index = reinterpret_cast<const int*>(indexBase + t * indexStride);
    for (int j = 2; j >= 0; --j) {
      const auto* v = reinterpret_cast<const float*>(vertexBase + index[j] * vertexStride);
      triangle[j] = btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
    }
  };
  // The query box the builder makes for the triangle it is at.
  bool expected = a >= 0 && a + 1 < static_cast<int>(q.start.size()) && a < numFaces;
  btVector3 triangle[3];
  if (expected) {
    load(a, triangle);
    btVector3 lo(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
    btVector3 hi(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
    for (const btVector3& c : triangle) {
      lo.setMin(c);
      hi.setMax(c);
    }
    expected = SameBits(aabbMin, lo) && SameBits(aabbMax, hi);
  }
  mesh->unLockReadOnlyVertexBase(0);
  if (!expected) {
    edgeQueries_.reset();  // not the builder's walk as known: the tree answers from now on
    return false;
  }
  btOptimizedBvh* bvh = const_cast<FilteredMeshShape*>(this)->getOptimizedBvh();
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  unsigned short qMin[3], qMax[3];
  bvh->quantizeWithClamp(qMin, aabbMin, 0);
  bvh->quantizeWithClamp(qMax, aabbMax, 1);
  for (int k = q.start[static_cast<std::size_t>(a)]; k < q.start[static_cast<std::size_t>(a) + 1]; ++k) {
    const btQuantizedBvhNode& node = nodes[q.leaves[static_cast<std::size_t>(k)]];
    // The walk reaches a leaf whose box meets the query's (the boxes above it hold its box).
    if (!testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, node.m_quantizedAabbMin, node.m_quantizedAabbMax)) continue;
    mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                           numFaces, indexType, node.getPartId());
    load(node.getTriangleIndex(), triangle);
    callback->processTriangle(triangle, node.getPartId(), node.getTriangleIndex());
    mesh->unLockReadOnlyVertexBase(node.getPartId());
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
  entry->edgeInfo = std::make_unique<btTriangleInfoMap>();
  entry->shape->BuildEdgeInfo(*entry->edgeInfo);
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
