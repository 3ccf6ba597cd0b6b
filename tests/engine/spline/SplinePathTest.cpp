/*
 * Checks that SplinePath offers its local curve in world space, and that SplinePositioner places
 * objects on it. Most path tests compare samples with a plain Spline or with positions worked out
 * by hand, after moving, turning or scaling the transforms above the path. Moves have to show in
 * the next sample without raising OnRebuilt, which is kept for changes of shape. Cloning a
 * template must leave path and positioner working on the clone's own objects.
 */
#include "engine/spline/SplinePath.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/spline/SplinePositioner.h"
#include "tests/engine/spline/SplineFixtures.h"

namespace rk {
namespace {

float Dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

/// A path under a parent that is moved, turned and scaled, so every world conversion shows.
struct MovedPath {
  // The engine comes first because the references below are initialised from it, in declaration
  // order.
  Engine engine;
  GameObject& parent = engine.CreateObject("Track");
  GameObject& object = engine.CreateObject("Spline", &parent.transform());
  SplinePath& path = object.AddComponent<SplinePath>();

  MovedPath() {
    parent.transform().SetPosition({100, 5, -40});
    parent.transform().SetRotation(Euler(0, 90, 0));
    // A uniform scale of 2 makes world lengths twice the local ones, which the length checks below
    // rely on.
    parent.transform().SetLocalScale(Vec3(2.0f));
    object.transform().SetLocalPosition({0, 1, 3});
    path.SetPoints(test::CurvedTrackPoints());
  }
};

TEST(SplinePath, SamplesInWorldSpaceThroughTheHierarchy) {
  MovedPath f;
  const Spline local(test::CurvedTrackPoints());
  const Transform& t = f.object.transform();
  EXPECT_NEAR(f.path.length(), 2.0f * local.length(), 1e-2f);
  for (double p : {0.0, 0.2, 0.5, 0.77, 1.0}) {
    const SplineSample w = f.path.Evaluate(p);
    const SplineSample l = local.Evaluate(p);
    EXPECT_LT(Dist(w.position, t.TransformPoint(l.position)), 2e-3f) << p;
    EXPECT_LT(Dist(w.forward, t.TransformDirection(l.forward)), 1e-4f) << p;
    EXPECT_LT(Dist(w.right, t.TransformDirection(l.right)), 1e-4f) << p;
    EXPECT_LT(Dist(f.path.EvaluatePosition(p), w.position), 1e-4f);
  }
  // Projecting a world point agrees with projecting its local image onto the local curve.
  const Vec3 world = t.TransformPoint(local.EvaluatePosition(0.4) + Vec3(3, 1, 0));
  // Both projections must find the same percent: the scale is uniform, so the nearest point on the
  // curve does not change between the spaces.
  const SplineSample onWorld = f.path.Project(world);
  const SplineSample onLocal = local.Project(t.InverseTransformPoint(world));
  EXPECT_NEAR(onWorld.percent, onLocal.percent, 1e-5);
  EXPECT_NEAR(f.path.CalculateLength(0.1, 0.3), 2.0f * local.CalculateLength(0.1, 0.3), 1e-2f);
  // Travel takes a world distance, so the local length from 0.1 to 0.3 is doubled before it is
  // expected to land on 0.3.
  EXPECT_NEAR(f.path.Travel(0.1, 2.0f * local.CalculateLength(0.1, 0.3)), 0.3, 1e-5);
}

TEST(SplinePath, FollowsItsTransformWhenMoved) {
  MovedPath f;
  const Vec3 before = f.path.EvaluatePosition(0.5);
  f.parent.transform().SetPosition(f.parent.transform().position() + Vec3(0, 0, 25));
  EXPECT_LT(Dist(f.path.EvaluatePosition(0.5), before + Vec3(0, 0, 25)), 2e-3f);
  // Re-parenting counts as a move too.
  f.object.transform().SetParent(nullptr, false);
  // Passing false keeps the local position, so without its parent the object sits at (0, 1, 3),
  // and so does the curve's first point, which is its local origin.
  EXPECT_LT(Dist(f.path.EvaluatePosition(0.0), Vec3(0, 1, 3)), 1e-4f);
}

TEST(SplinePath, AtTheOriginTheWorldCurveIsTheLocalOneUntilMoved) {
  Engine engine;
  GameObject& object = engine.CreateObject("Spline");
  SplinePath& path = object.AddComponent<SplinePath>();
  path.SetPoints(test::CurvedTrackPoints());
  // Compares addresses, not values: with an identity transform both accessors must return the same
  // object. Moving the object away separates them, and moving it back brings the sharing back.
  EXPECT_EQ(&path.spline(), &path.localSpline());  // no second copy of the same curve
  const SplineSample before = path.Evaluate(0.4);
  object.transform().SetPosition({10, 0, 0});
  EXPECT_NE(&path.spline(), &path.localSpline());
  EXPECT_LT(Dist(path.Evaluate(0.4).position, before.position + Vec3(10, 0, 0)), 1e-3f);
  object.transform().SetPosition({0, 0, 0});
  EXPECT_EQ(&path.spline(), &path.localSpline());
  // Exact equality, with no tolerance, as the sample comes from the same untransformed curve as
  // before.
  EXPECT_EQ(path.Evaluate(0.4).position, before.position);
}

TEST(SplinePath, LevelRoadStaysLevelWithATiltedObject) {
  Engine engine;
  GameObject& object = engine.CreateObject("Tilted");
  object.transform().SetRotation(Euler(0, 0, 30));
  SplinePath& path = object.AddComponent<SplinePath>();
  path.SetPoints(test::StraightTrackPoints());
  const SplineSample s = path.Evaluate(0.5);
  // Level is meant relative to the object: its 30 degree roll carries over to the samples instead
  // of being straightened to world up.
  EXPECT_LT(Dist(s.up, object.transform().up()), 1e-5f);
  EXPECT_LT(Dist(s.right, object.transform().right()), 1e-5f);
}

TEST(SplinePath, RaisesOnRebuiltForShapeChangesOnly) {
  MovedPath f;
  int raised = 0;
  f.path.OnRebuilt.Add([&] { ++raised; });
  const auto version = f.path.version();
  // Points edited in place take effect through an explicit Rebuild, whereas SetPoints further down
  // raises the event by itself.
  f.path.points.push_back(SplinePoint({80, 0, 200}));
  f.path.Rebuild();
  EXPECT_EQ(raised, 1);
  EXPECT_NE(f.path.version(), version);
  // The move changes where samples lie but not the shape, so the count has to stay at 1 even after
  // the path is sampled again.
  f.parent.transform().SetPosition({0, 0, 0});
  (void)f.path.Evaluate(0.5);
  EXPECT_EQ(raised, 1);
  f.path.SetPoints(test::StraightTrackPoints());
  EXPECT_EQ(raised, 2);
  EXPECT_NEAR(f.path.length(), 200.0f, 1e-3f);  // scaled by the parent's 2
}

TEST(SplinePath, ClonesSampleAtTheirOwnPlace) {
  Engine engine;
  GameObject& prototype = engine.CreateTemplate("Track");
  SplinePath& path = prototype.AddComponent<SplinePath>();
  path.SetPoints(test::StraightTrackPoints());
  GameObject& positioned = engine.CreateTemplate("Finish", &prototype.transform());
  SplinePositioner& positioner = positioned.AddComponent<SplinePositioner>();
  // Points at the template's path; Instantiate has to redirect this to the copy's path, or the
  // cloned positioner would go on following the template.
  positioner.spline = &path;
  positioner.percent = 1.0;

  GameObject& clone = engine.Instantiate(prototype, Vec3(50, 0, 0), kIdentity);
  SplinePath* clonePath = clone.GetComponent<SplinePath>();
  ASSERT_NE(clonePath, nullptr);
  // Halfway along the 100 unit road is z = 50, and the clone's own position adds x = 50.
  EXPECT_LT(Dist(clonePath->EvaluatePosition(0.5), Vec3(50, 0, 50)), 1e-4f);
  SplinePositioner* clonePositioner = clone.GetComponentInChildren<SplinePositioner>();
  ASSERT_NE(clonePositioner, nullptr);
  EXPECT_EQ(clonePositioner->spline.Get(), clonePath);
}

TEST(SplinePositioner, PlacesItsObjectOnThePathNowAndWhenAsked) {
  MovedPath f;
  GameObject& marker = f.engine.CreateObject("Marker");
  SplinePositioner& positioner = marker.AddComponent<SplinePositioner>();
  positioner.Rebuild();  // no spline yet: stays put
  EXPECT_EQ(marker.transform().position(), Vec3(0.0f));

  positioner.spline = &f.path;
  positioner.offset = {1, 2, 0};
  positioner.SetPercent(0.3);
  const SplineSample s = f.path.Evaluate(0.3);
  // The offset is read along the sample's axes, not the world's: 1 to its right and 2 along its
  // up.
  EXPECT_LT(Dist(marker.transform().position(), s.position + s.right + s.up * 2.0f), 1e-3f);
  EXPECT_LT(Angle(marker.transform().rotation(), s.rotation), 0.05f);

  // Without following, moving the path leaves the marker; with it, the marker catches up
  // after the frame's updates.
  f.engine.Frame(1.0f / 60.0f);
  f.parent.transform().Translate({0, 10, 0}, Space::World);
  f.engine.Frame(1.0f / 60.0f);
  EXPECT_LT(Dist(marker.transform().position(), s.position + s.right + s.up * 2.0f), 1e-3f);
  // The path is not moved again; the first frame with following on has to make up the whole 10
  // units missed before.
  positioner.followEveryFrame = true;
  f.engine.Frame(1.0f / 60.0f);
  EXPECT_LT(Dist(marker.transform().position(), s.position + s.right + s.up * 2.0f + Vec3(0, 10, 0)), 1e-3f);

  positioner.applyRotation = false;
  marker.transform().SetRotation(kIdentity);
  // Only the position may change now, so the rotation set by hand must survive exactly.
  positioner.SetPercent(0.9);
  EXPECT_EQ(marker.transform().rotation(), kIdentity);
}

}  // namespace
}  // namespace rk
