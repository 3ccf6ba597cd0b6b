#include "engine/physics/detail/SphereOnMesh.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/detail/MeshShapeCache.h"

namespace rk::detail {

namespace {

/// An edge or corner contact pointing within this angle (its cosine) of a face contact of the
/// same sphere is that face's seam, not an edge of its own.
constexpr btScalar kSeamCosine = btScalar(0.866);
/// At most this many contacts of one kind are kept a step: a manifold holds four points.
constexpr int kMostContacts = 4;

struct Found {
  btVector3 onMesh;  ///< mesh space
  btVector3 normal;  ///< mesh space, from the mesh toward the sphere's centre
  btScalar depth;    ///< negative when they overlap
  int partId;
  int triangleIndex;
};

/// Gathers the contacts of the triangles the mesh hands on: face contacts, and the edges and
/// corners kept apart for afterwards.
struct Gather final : btTriangleCallback {
  const FilteredMeshShape* mesh = nullptr;
  btVector3 centre{0, 0, 0};
  btScalar radius = 0;
  btScalar breaking = 0;
  Found faces[kMostContacts];
  int faceCount = 0;
  Found edges[kMostContacts];
  int edgeCount = 0;

  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    Found f;
    f.partId = partId;
    f.triangleIndex = triangleIndex;
    if (const FilteredMeshShape::Face* face = mesh->FaceOf(partId, triangleIndex)) {
      // The face's planes first: most triangles handed on are out of reach off one of its edges.
      const btScalar reach = radius + breaking;
      const btScalar height = face->normal.dot(centre) - face->offset;
      if (std::abs(height) > reach) return;
      btScalar inside = BT_LARGE_FLOAT;
      for (int e = 0; e < 3; ++e) inside = std::min(inside, face->inward[e].dot(centre) - face->inwardOffset[e]);
      if (inside < -reach) return;
      if (inside >= 0) {  // over the face; two-sided: the side the centre is on
        const btVector3 normal = height < 0 ? -face->normal : face->normal;
        f.depth = std::abs(height) - radius;
        if (f.depth > breaking) return;
        f.normal = normal;
        f.onMesh = centre - face->normal * height;
        Keep(faces, faceCount, f);
        return;
      }
    }
    bool onFace = false;
    const btVector3 nearest = NearestOnTriangle(triangle, centre, onFace);
    if (onFace) {
      btVector3 normal = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
      const btScalar length = normal.length();
      if (!(length > SIMD_EPSILON)) return;
      normal /= length;
      btScalar height = (centre - triangle[0]).dot(normal);
      if (height < 0) {  // two-sided: the face the centre is on
        normal = -normal;
        height = -height;
      }
      f.depth = height - radius;
      if (f.depth > breaking) return;
      f.normal = normal;
      f.onMesh = centre - normal * height;
      Keep(faces, faceCount, f);
      return;
    }
    const btVector3 away = centre - nearest;
    const btScalar distance = away.length();
    if (!(distance > SIMD_EPSILON)) return;  // the centre on the edge itself: its faces answer
    f.depth = distance - radius;
    if (f.depth > breaking) return;
    f.normal = away / distance;
    f.onMesh = nearest;
    Keep(edges, edgeCount, f);
  }

  /// Keeps the deepest few, in the order met among equals.
  static void Keep(Found* list, int& count, const Found& f) {
    if (count < kMostContacts) {
      list[count++] = f;
      return;
    }
    int shallowest = 0;
    for (int i = 1; i < count; ++i)
      if (list[i].depth > list[shallowest].depth) shallowest = i;
    if (f.depth < list[shallowest].depth) list[shallowest] = f;
  }
};

}  // namespace

btVector3 NearestOnTriangle(const btVector3* triangle, const btVector3& point, bool& onFace) {
  // Which feature of the triangle is nearest, from the point's place against each edge and corner.
  const btVector3& a = triangle[0];
  const btVector3& b = triangle[1];
  const btVector3& c = triangle[2];
  onFace = false;
  const btVector3 ab = b - a, ac = c - a, ap = point - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = point - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = point - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar sum = va + vb + vc;
  onFace = true;
  if (!(std::abs(sum) > 0)) return a;
  return a + ab * (vb / sum) + ac * (vc / sum);
}

bool SphereMeshContacts(const FilteredMeshShape& mesh, const void* asker, const btCollisionObjectWrapper* sphereWrap,
                        int childIndex, const btCollisionObjectWrapper* meshWrap, btPersistentManifold& manifold) {
  const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
  const btCollisionObject* body = sphereWrap->getCollisionObject();
  const btCollisionObject* meshObject = meshWrap->getCollisionObject();
  const btTransform& bodyPose = body->getWorldTransform();
  const btTransform& meshPose = meshWrap->getWorldTransform();
  Gather gather;
  gather.mesh = &mesh;
  gather.centre = meshPose.invXform(sphereWrap->getWorldTransform().getOrigin());
  gather.radius = sphere->getRadius();
  gather.breaking = manifold.getContactBreakingThreshold();
  const btScalar reach = gather.radius + std::max(gather.breaking, gContactBreakingThreshold) + mesh.getMargin();
  if (!mesh.TrianglesNearSphere(asker, &gather, gather.centre, reach)) return false;

  manifold.setBodies(body, meshObject);
  if (manifold.getNumContacts()) manifold.refreshContactPoints(bodyPose, meshPose);

  // Faces first; then edges and corners, nearest first, each unless it is the seam of one kept.
  Found kept[2 * kMostContacts];
  int count = 0;
  for (int i = 0; i < gather.faceCount; ++i) kept[count++] = gather.faces[i];
  for (int i = 1; i < gather.edgeCount; ++i)  // nearest first, in the order met among equals
    for (int j = i; j > 0 && gather.edges[j].depth < gather.edges[j - 1].depth; --j)
      std::swap(gather.edges[j], gather.edges[j - 1]);
  for (int i = 0; i < gather.edgeCount; ++i) {
    const Found& e = gather.edges[i];
    bool seam = false;
    for (int k = 0; k < count && !seam; ++k) seam = kept[k].normal.dot(e.normal) >= kSeamCosine;
    if (!seam) kept[count++] = e;
  }

  const bool callback = gContactAddedCallback &&
                        ((body->getCollisionFlags() | meshObject->getCollisionFlags()) &
                         btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  const btMatrix3x3& meshBasis = meshPose.getBasis();
  for (int k = 0; k < count; ++k) {
    const Found& f = kept[k];
    const btVector3 normal = meshBasis * f.normal;  // world, from the mesh toward the sphere
    const btVector3 onMesh = meshPose * f.onMesh;
    const btVector3 onSphere = onMesh + normal * f.depth;
    btManifoldPoint point(bodyPose.invXform(onSphere), meshPose.invXform(onMesh), normal, f.depth);
    point.m_positionWorldOnA = onSphere;
    point.m_positionWorldOnB = onMesh;
    point.m_combinedFriction = btManifoldResult::calculateCombinedFriction(body, meshObject);
    point.m_combinedRestitution = btManifoldResult::calculateCombinedRestitution(body, meshObject);
    point.m_combinedRollingFriction = btManifoldResult::calculateCombinedRollingFriction(body, meshObject);
    point.m_combinedSpinningFriction = btManifoldResult::calculateCombinedSpinningFriction(body, meshObject);
    point.m_partId0 = -1;
    point.m_index0 = childIndex;
    point.m_partId1 = f.partId;
    point.m_index1 = f.triangleIndex;
    // The world's materials, as for every contact; the mesh itself (not one of its triangles)
    // stands for its side, so nothing bends the normal again.
    if (callback) gContactAddedCallback(point, sphereWrap, -1, childIndex, meshWrap, f.partId, f.triangleIndex);
    const int slot = manifold.getCacheEntry(point);
    if (slot >= 0) manifold.replaceContactPoint(point, slot);
    else manifold.addManifoldPoint(point);
  }
  return true;
}

}  // namespace rk::detail
