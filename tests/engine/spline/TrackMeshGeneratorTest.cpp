/*
 * Checks the meshes that TrackMeshGenerator sweeps along a SplinePath: a drawn road, a simpler
 * road surface for collision, and a ground strip that serves both uses. A build runs on the first
 * frame or on an explicit Build, fills the Road and Ground children and then raises
 * onBuildFinished. The tests read the finished meshes back and judge them by topology, winding and
 * extents rather than by stored vertex lists. FaceNormal and OpenEdges do the geometric part for
 * the seam and facing checks.
 */
#include "engine/spline/TrackMeshGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/MeshCollider.h"
#include "engine/spline/SplinePath.h"
#include "tests/engine/spline/SplineFixtures.h"

namespace rk {
namespace {

struct TrackScene {
  Engine engine;
  // Each reference depends on the member above it, so the declaration order must stay as it is.
  GameObject& track = engine.CreateObject("Track");
  SplinePath& path = track.AddComponent<SplinePath>();
  TrackMeshGenerator& generator = track.AddComponent<TrackMeshGenerator>();
  int builds = 0;

  explicit TrackScene(std::vector<SplinePoint> points, bool closed = false) {
    path.SetPoints(std::move(points), closed);
    // The callback captures `this`, so a scene has to stay at the address where it was
    // constructed.
    generator.onBuildFinished.Add([this] { ++builds; });
  }
};

/// Triangle normal in the renderer's winding: (a, b, c) faces cross(c - a, b - a).
Vec3 FaceNormal(const MeshData& m, std::size_t tri) {
  const Vec3& a = m.positions[m.indices[3 * tri]];
  const Vec3& b = m.positions[m.indices[3 * tri + 1]];
  const Vec3& c = m.positions[m.indices[3 * tri + 2]];
  // The result is not normalised: its length is twice the triangle's area, so a check for > 0 also
  // fails on a triangle with no area. For example a = (0,0,0), b = (1,0,0), c = (0,0,1) gives
  // (0,1,0), facing up.
  return glm::cross(c - a, b - a);
}

/// Edges used by exactly one triangle: the outline of a strip with no holes or cracks.
std::size_t OpenEdges(const MeshData& m) {
  // Edges are keyed by vertex index, not position. Two quads that touch but have their own copies
  // of the corner vertices would therefore count as open along the seam.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    for (int k = 0; k < 3; ++k) {
      std::uint32_t a = m.indices[3 * t + static_cast<std::size_t>(k)];
      std::uint32_t b = m.indices[3 * t + static_cast<std::size_t>((k + 1) % 3)];
      // Neighbouring triangles run along a shared edge in opposite directions; sorting the ends
      // makes both count under one key.
      if (a > b) std::swap(a, b);
      ++uses[{a, b}];
    }
  }
  std::size_t open = 0;
  for (const auto& [edge, n] : uses) {
    EXPECT_LE(n, 2) << "edge used by more than two triangles";
    if (n == 1) ++open;
  }
  return open;
}

std::size_t DistinctPositions(const MeshData& m) {
  std::set<std::tuple<float, float, float>> seen;
  // Coordinates are compared exactly, so only vertices at the very same position count as
  // duplicates.
  for (const Vec3& p : m.positions) seen.insert({p.x, p.y, p.z});
  return seen.size();
}

TEST(TrackMeshGenerator, BuildsOnStartAndAnnouncesEveryBuild) {
  TrackScene scene(test::CurvedTrackPoints());
  EXPECT_EQ(scene.builds, 0);
  scene.engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(scene.builds, 1);
  scene.engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(scene.builds, 1);
  scene.generator.Build();
  scene.generator.Build();
  // One build came from the first frame and two from the explicit calls; the second frame added
  // none.
  EXPECT_EQ(scene.builds, 3);

  // The children are made once and reused by every later build.
  EXPECT_EQ(scene.track.transform().childCount(), 2);
  GameObject* road = scene.generator.roadObject();
  GameObject* ground = scene.generator.groundObject();
  ASSERT_NE(road, nullptr);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(road->name, "Road");
  EXPECT_EQ(ground->name, "Ground");
  EXPECT_EQ(road->layer(), 10);
  EXPECT_EQ(ground->layer(), 12);
  EXPECT_EQ(road->GetComponent<MeshFilter>()->mesh, scene.generator.roadMesh());
  EXPECT_EQ(ground->GetComponent<MeshFilter>()->mesh, scene.generator.groundMesh());
  ASSERT_NE(road->GetComponent<MeshCollider>(), nullptr);
  // The road collides with a mesh of its own, apart from the drawn one, while the ground uses a
  // single mesh for both. Swapping the road's two meshes would put the drawn slab and its
  // underside into the physics.
  EXPECT_EQ(road->GetComponent<MeshCollider>()->mesh(), scene.generator.roadCollisionMesh());
  ASSERT_NE(ground->GetComponent<MeshCollider>(), nullptr);
  EXPECT_EQ(ground->GetComponent<MeshCollider>()->mesh(), scene.generator.groundMesh());
  EXPECT_GT(scene.generator.roadMesh()->triangleCount(), 0u);
}

// A run that never draws gets no drawn road; what the karts drive on and the ground are the same.
TEST(TrackMeshGenerator, ARunThatNeverDrawsBuildsNoDrawnRoad) {
  TrackScene drawn(test::CurvedTrackPoints());
  drawn.generator.Build();
  TrackScene headless(test::CurvedTrackPoints());
  // Has to be set before Build, which decides there whether to make the drawn road.
  headless.engine.SetNeverDrawn(true);
  headless.generator.Build();
  // The mesh must exist even though it is empty, so code that reads it needs no separate null case
  // after a build.
  ASSERT_NE(headless.generator.roadMesh(), nullptr);
  EXPECT_EQ(headless.generator.roadMesh()->triangleCount(), 0u);
  EXPECT_GT(drawn.generator.roadMesh()->triangleCount(), 0u);
  const MeshData& a = *drawn.generator.roadCollisionMesh();
  const MeshData& b = *headless.generator.roadCollisionMesh();
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(drawn.generator.groundMesh()->positions, headless.generator.groundMesh()->positions);
  EXPECT_EQ(drawn.generator.groundMesh()->indices, headless.generator.groundMesh()->indices);
  EXPECT_EQ(headless.generator.roadObject()->GetComponent<MeshCollider>()->mesh(), headless.generator.roadCollisionMesh());
}

TEST(TrackMeshGenerator, WaitsForAnExplicitBuildWhenAsked) {
  TrackScene scene(test::StraightTrackPoints());
  // Turned off before the first frame, since that is when the automatic build would run.
  scene.generator.buildOnStart = false;
  scene.engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(scene.builds, 0);
  // Null means that no build has run yet, unlike the empty mesh left by a build that had nothing
  // to draw.
  EXPECT_EQ(scene.generator.roadMesh(), nullptr);
}

TEST(TrackMeshGenerator, SurfacesAreSeamlessAndFaceTheirNormals) {
  struct Case {
    std::string name;
    std::vector<SplinePoint> points;
    bool closed;
  };
  const Case cases[] = {
      {"straight", test::StraightTrackPoints(), false},
      {"curved", test::CurvedTrackPoints(), false},
      {"closed", test::LoopTrackPoints(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackScene scene(c.points, c.closed);
    scene.generator.Build();
    const MeshData& collision = *scene.generator.roadCollisionMesh();
    const MeshData& road = *scene.generator.roadMesh();
    const MeshData& ground = *scene.generator.groundMesh();

    // One row of four shared vertices per cross-section: no duplicates, so neighbouring quads
    // share their edges, and the only open edges are the two long sides (and the two ends).
    const std::size_t rows = collision.positions.size() / 4;
    EXPECT_EQ(collision.positions.size(), rows * 4);
    EXPECT_EQ(DistinctPositions(collision), collision.positions.size());
    // An open strip of R rows has R - 1 edges along each long side and 3 across each end, so 3
    // rows give 4 + 6 = 10. A closed one joins its last row to its first, which leaves no ends and
    // R edges on each side.
    EXPECT_EQ(OpenEdges(collision), c.closed ? 2 * rows : 2 * (rows - 1) + 2 * 3);
    // The same count with three vertices per row, so each end adds 2 edges instead of 3.
    EXPECT_EQ(OpenEdges(ground), c.closed ? 2 * (ground.positions.size() / 3)
                                          : 2 * (ground.positions.size() / 3 - 1) + 2 * 2);

    for (std::size_t t = 0; t < collision.triangleCount(); ++t) {
      const Vec3 n = FaceNormal(collision, t);
      ASSERT_GT(n.y, 0.0f) << "collision triangle " << t << " faces down";
      // The winding is compared with the normal stored at the triangle's first corner, so lighting
      // and facing cannot disagree.
      ASSERT_GT(glm::dot(n, collision.normals[collision.indices[3 * t]]), 0.0f);
    }
    // The drawn road also has an underside, so its triangles are checked against their own normals
    // and not against up.
    for (std::size_t t = 0; t < road.triangleCount(); ++t)
      ASSERT_GT(glm::dot(FaceNormal(road, t), road.normals[road.indices[3 * t]]), 0.0f) << "road triangle " << t;
    // The ground never folds over itself, even inside bends tighter than its width.
    for (std::size_t t = 0; t < ground.triangleCount(); ++t)
      ASSERT_GT(FaceNormal(ground, t).y, 0.0f) << "ground triangle " << t;
  }
}

TEST(TrackMeshGenerator, ShapesTheRoadFromTheSettings) {
  // This track runs level along z through the origin, so x reads directly as the distance from the
  // centre line and y as the height above it.
  TrackScene scene(test::StraightTrackPoints());
  TrackMeshGenerator& g = scene.generator;
  g.Build();
  const MeshData& collision = *g.roadCollisionMesh();
  float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const Vec3& p : collision.positions) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  // roadWidth covers both halves of the road, while kerbWidth is for one side and so counts twice.
  EXPECT_NEAR(maxX - minX, g.roadWidth + 2.0f * g.kerbWidth, 1e-4f);
  EXPECT_NEAR(maxY, g.kerbHeight, 1e-5f);

  // The ground lies level below the road and reaches out on both sides.
  const MeshData& ground = *g.groundMesh();
  float groundMinX = 1e9f, groundMaxX = -1e9f, groundMinZ = 1e9f;
  for (const Vec3& p : ground.positions) {
    EXPECT_NEAR(p.y, -g.groundDepth, 1e-4f);
    groundMinX = std::min(groundMinX, p.x);
    groundMaxX = std::max(groundMaxX, p.x);
    groundMinZ = std::min(groundMinZ, p.z);
  }
  // groundWidth is measured from the centre line to one side, so the whole strip is twice as wide.
  EXPECT_NEAR(groundMinX, -g.groundWidth, 1e-3f);
  EXPECT_NEAR(groundMaxX, g.groundWidth, 1e-3f);
  // The path starts at z = 0; the ground has to begin this far before it.
  EXPECT_NEAR(groundMinZ, -g.groundStartExtension, 1e-3f);

  // Dark asphalt, white lines, kerbs in both colours and a grey slab, all in the drawn mesh.
  const MeshData& road = *g.roadMesh();
  for (const Color& expected : {g.roadColor, g.lineColor, g.kerbColor, g.kerbAltColor, g.undersideColor})
    EXPECT_NE(std::find(road.colors.begin(), road.colors.end(), expected), road.colors.end());
  // Starting at 0, the height of the path, is enough because the slab's underside lies below it.
  float minY = 0.0f;
  for (const Vec3& p : road.positions) minY = std::min(minY, p.y);
  EXPECT_NEAR(minY, -g.roadThickness, 1e-5f);
}

TEST(TrackMeshGenerator, BuildsInItsOwnSpaceFromAPathAbove) {
  Engine engine;
  GameObject& track = engine.CreateObject("Track");
  track.transform().SetPosition({30, 2, 10});
  track.transform().SetRotation(Euler(0, 45, 0));
  SplinePath& path = track.AddComponent<SplinePath>();
  path.SetPoints(test::CurvedTrackPoints());
  GameObject& meshes = engine.CreateObject("Meshes", &track.transform());
  // The extra offset sets the generator's space apart from the path's. Vertices written in the
  // path's space would end up 5 units off along the track.
  meshes.transform().SetLocalPosition({0, 0, 5});
  TrackMeshGenerator& generator = meshes.AddComponent<TrackMeshGenerator>();
  generator.Build();

  // Carried into the world by the Road child, the surface lies on the path.
  const Transform& road = generator.roadObject()->transform();
  const MeshData& collision = *generator.roadCollisionMesh();
  const float outer = 0.5f * generator.roadWidth + generator.kerbWidth;
  // A step of 37 leaves a remainder of 1 when divided by 4, so successive samples go through all
  // four vertices of a cross-section: indices 0, 37, 74 and 111 are columns 0, 1, 2 and 3.
  for (std::size_t i = 0; i < collision.positions.size(); i += 37) {
    const Vec3 world = road.TransformPoint(collision.positions[i]);
    const SplineSample s = path.Project(world);
    EXPECT_LT(glm::length(world - s.position), outer + 1e-3f) << i;
    // The vertices lie on the road's edges and the kerbs' outer edges, none on the centre line, so
    // half the road width is the least distance.
    EXPECT_GT(glm::length(world - s.position), 0.5f * generator.roadWidth - 1e-3f) << i;
  }
}

TEST(TrackMeshGenerator, WithoutAPathStillFinishesEmpty) {
  Engine engine;
  GameObject& object = engine.CreateObject("Lonely");
  TrackMeshGenerator& generator = object.AddComponent<TrackMeshGenerator>();
  int builds = 0;
  generator.onBuildFinished.Add([&] { ++builds; });
  generator.Build();
  // Listeners waiting for the end of a build must hear of it even when there was no path to build
  // from.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(generator.roadMesh()->triangleCount(), 0u);
}

}  // namespace
}  // namespace rk
