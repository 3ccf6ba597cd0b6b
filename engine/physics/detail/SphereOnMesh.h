#pragma once
// A sphere's contacts with a triangle mesh, worked out from the triangles near it in one pass.
// Bullet's own way runs its general sphere-against-triangle detector for each triangle, adds each
// point through the contact callback and then bends the normal of every contact near an internal
// edge with the mesh's edge data; for a kart on the road, every step, that is most of the step's
// collision work. A sphere's nearest point on a triangle says all of it directly.
#include <btBulletDynamicsCommon.h>

namespace rk::detail {

class FilteredMeshShape;

/// Refreshes the manifold (the sphere's body first, the mesh second) and writes into it this
/// step's contacts of the sphere with the mesh. The sphere touches a triangle's face where its
/// centre lies over the face, within the manifold's breaking distance of touching. An edge or a
/// corner counts only where it points the sphere away well off every face it touches (the corner
/// of a step, the rim of the road, a crest the sphere rolls over): on a surface of many triangles
/// the edge between two of them, just ahead of a sphere sliding over the first, would tip its
/// contact back against the motion and catch or lift it. Contacts are two-sided, like the stock
/// detector's. False when the mesh cannot answer this way (the manifold is left as it was).
/// `asker` names whose cache of nearby triangles the mesh uses (the pair's test); `childIndex` is
/// the sphere's place in its body's compound (or -1); the sphere's wrap gives its own world pose.
[[nodiscard]] bool SphereMeshContacts(const FilteredMeshShape& mesh, const void* asker,
                                      const btCollisionObjectWrapper* sphereWrap, int childIndex,
                                      const btCollisionObjectWrapper* meshWrap, btPersistentManifold& manifold);

/// The point of the triangle nearest to `point`; `onFace` tells whether it lies inside the face
/// (rather than on an edge or a corner).
[[nodiscard]] btVector3 NearestOnTriangle(const btVector3* triangle, const btVector3& point, bool& onFace);

}  // namespace rk::detail
