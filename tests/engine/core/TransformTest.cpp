/*
 * Checks the rotation conventions and scalar helpers of the maths code, then the transform
 * hierarchy that rests on them: conversion between local and world space, reparenting, aiming,
 * lookup by path and change notices. Each hierarchy test creates its objects through an Engine of
 * its own and compares poses with values worked out by hand, within a tolerance. The notice test
 * depends on the order of its steps, because each Take both reads the watched pose and clears the
 * count for the next step.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace rk::test {
namespace {

// The tolerance bounds each axis on its own, not the distance between the points. It has to be
// above zero because single-precision rotations leave small residues where the exact answer is 0.
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathConventions, EulerYawPitchRollAgainstHandWorkedValues) {
  // Yaw +90 turns forward (+z) to the right (+x).
  ExpectVec(Euler(0, 90, 0) * Vec::Forward, {1, 0, 0});
  // Pitch +90 tips the nose down.
  ExpectVec(Euler(90, 0, 0) * Vec::Forward, {0, -1, 0});
  // Roll +90 turns up to the left (-x).
  ExpectVec(Euler(0, 0, 90) * Vec::Up, {-1, 0, 0});
  // Yaw, then pitch about the yawed x axis: forward ends up right and down.
  ExpectVec(Euler(45, 90, 0) * Vec::Forward, {0.70710678f, -0.70710678f, 0});
  // Round trip through EulerAngles.
  const Vec3 e = EulerAngles(Euler(10, 200, 30));
  // Compares turned axes instead of angles, since different Euler triples can describe the same
  // rotation. Forward and up together fix a rotation completely.
  ExpectVec(Euler(e) * Vec::Forward, Euler(10, 200, 30) * Vec::Forward);
  ExpectVec(Euler(e) * Vec::Up, Euler(10, 200, 30) * Vec::Up);
}

TEST(MathConventions, LerpClampsAndLerpAngleTakesTheShortArc) {
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  // The short arc from 350 to 10 is +20, so halfway is 350 + 10 = 360. The result is not wrapped
  // back to 0.
  EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  // 350 - 10 = 340 is more than half a turn, so the signed difference becomes 340 - 360 = -20.
  EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
}

TEST(Transform, HierarchyWorldConversions) {
  Engine engine;
  GameObject& parent = engine.CreateObject("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalRotation(Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = engine.CreateObject("child", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 1});
  // Local +z of the parent is world +x, scaled by 2.
  ExpectVec(child.transform().position(), {12, 0, 0});
  ExpectVec(child.transform().forward(), {1, 0, 0});
  // Undoes position, rotation and scale in turn: (12, 0, 0) less (10, 0, 0) is (2, 0, 0), turned
  // back it is (0, 0, 2), and halved it is (0, 0, 1).
  ExpectVec(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // A direction is only rotated, while the vector on the next line is scaled by 2 as well. Neither
  // picks up the parent's position.
  ExpectVec(parent.transform().TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectVec(parent.transform().TransformVector({0, 0, 1}), {2, 0, 0});
  child.transform().SetPosition({10, 4, 0});
  // The child now sits 4 above its parent, and the parent's scale of 2 makes that a local height
  // of 2.
  ExpectVec(child.transform().localPosition(), {0, 2, 0});
  ExpectVec(child.transform().lossyScale(), {2, 2, 2});
}

TEST(Transform, SetParentKeepsOrDropsTheWorldPose) {
  Engine engine;
  GameObject& a = engine.CreateObject("a");
  a.transform().SetLocalPosition({5, 0, 0});
  a.transform().SetLocalRotation(Euler(0, 90, 0));
  GameObject& kept = engine.CreateObject("kept");
  kept.transform().SetLocalPosition({5, 0, 3});
  kept.transform().SetParent(&a.transform(), true);
  ExpectVec(kept.transform().position(), {5, 0, 3});
  // The world offset from a is (0, 0, 3), and undoing a yaw of 90 takes world +z to local -x.
  ExpectVec(kept.transform().localPosition(), {-3, 0, 0});
  GameObject& local = engine.CreateObject("local");
  local.transform().SetLocalPosition({0, 0, 1});
  local.transform().SetParent(&a.transform(), false);
  // Here the local pose is kept, so the object jumps in the world: its local +z is world +x under
  // a, giving 5 + 1 = 6.
  ExpectVec(local.transform().position(), {6, 0, 0});
  EXPECT_EQ(a.transform().childCount(), 2);
  EXPECT_EQ(&a.transform().GetChild(1), &local.transform());
  // A transform cannot become its own descendant's child.
  a.transform().SetParent(&kept.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(Transform, LookAtFacesTheTargetWithUpKept) {
  Engine engine;
  GameObject& go = engine.CreateObject("eye");
  go.transform().SetPosition({0, 0, 0});
  go.transform().LookAt(Vec3{10, 0, 10});
  ExpectVec(go.transform().forward(), Normalized(Vec3{1, 0, 1}));
  ExpectVec(go.transform().up(), {0, 1, 0});
  EXPECT_NEAR(go.transform().eulerAngles().y, 45.0f, 1e-3f);
  go.transform().LookAt(Vec3{0, 10, 10});
  // Angles come back as positive values, so a pitch of -45 reads as 360 - 45 = 315.
  EXPECT_NEAR(go.transform().eulerAngles().x, 315.0f, 1e-3f);  // looking up is negative pitch
}

TEST(Transform, FindAndSiblingOrder) {
  Engine engine;
  GameObject& root = engine.CreateObject("root");
  GameObject& a = engine.CreateObject("a", &root.transform());
  GameObject& b = engine.CreateObject("b", &a.transform());
  engine.CreateObject("c", &root.transform());
  EXPECT_EQ(root.transform().Find("a/b"), &b.transform());
  EXPECT_EQ(root.transform().Find("a/x"), nullptr);
  // Starts at index 0, ahead of c, and moves behind it to index 1. Only children of the same
  // parent count, so b has no part in this.
  a.transform().SetAsLastSibling();
  EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
}

/// Counts the news and, like the physics world, reads the pose when it takes it.
struct CountingWatcher final : TransformWatcher {
  // Not owned, and must be set before Take is called, which dereferences it.
  Transform* watched = nullptr;
  int told = 0;
  void TransformChanged() override { ++told; }
  // The pose is read before the count is cleared, so a notice raised by the read itself would
  // belong to this call and not leak into the next.
  int Take() {
    (void)watched->position();
    return std::exchange(told, 0);
  }
};

TEST(Transform, WatchersAreToldOfOwnAncestorParentAndLayerChanges) {
  Engine engine;
  GameObject& grandparent = engine.CreateObject("grandparent");
  GameObject& parent = engine.CreateObject("parent", &grandparent.transform());
  GameObject& leaf = engine.CreateObject("leaf", &parent.transform());
  GameObject& other = engine.CreateObject("other");
  CountingWatcher w;
  w.watched = &leaf.transform();
  leaf.transform().AddWatcher(w);
  (void)w.Take();

  leaf.transform().SetLocalPosition({1, 0, 0});
  // Only "at least one" is required; how many notices a single change raises is left open.
  EXPECT_GT(w.Take(), 0);
  grandparent.transform().SetLocalRotation(Euler(0, 90, 0));
  EXPECT_GT(w.Take(), 0);
  other.transform().SetLocalPosition({5, 0, 0});  // not an ancestor
  EXPECT_EQ(w.Take(), 0);

  // Changes piled up before the next read are news too, and so is a change after someone else
  // read the pose.
  grandparent.transform().SetLocalPosition({0, 1, 0});
  parent.transform().SetLocalPosition({0, 0, 1});
  grandparent.transform().SetLocalPosition({0, 2, 0});
  EXPECT_GT(w.Take(), 0);
  grandparent.transform().SetLocalPosition({0, 3, 0});
  (void)leaf.transform().position();
  // Cleared by hand because the pose was read from outside the watcher. The next move must still
  // raise a notice, though the watcher has not called Take in between.
  w.told = 0;
  grandparent.transform().SetLocalPosition({0, 5, 0});
  EXPECT_GT(w.Take(), 0);
  // Nothing between leaf and grandparent is rotated or scaled, so the offsets (1, 0, 0) and (0, 0,
  // 1) simply add up to (1, 0, 1).
  ExpectVec(leaf.transform().position(), grandparent.transform().TransformPoint({1, 0, 1}));

  parent.transform().SetParent(&other.transform());
  EXPECT_GT(w.Take(), 0);
  grandparent.transform().SetLocalPosition({0, 4, 0});  // no longer above it
  EXPECT_EQ(w.Take(), 0);
  leaf.SetLayer(5);
  EXPECT_GT(w.Take(), 0);
  // Setting the layer it already has is no change, so no notice may follow.
  leaf.SetLayer(5);
  EXPECT_EQ(w.Take(), 0);

  leaf.transform().RemoveWatcher(w);
  leaf.transform().SetLocalPosition({2, 0, 0});
  EXPECT_EQ(w.Take(), 0);
}

}  // namespace
}  // namespace rk::test
