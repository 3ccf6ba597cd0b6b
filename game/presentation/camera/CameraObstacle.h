#pragma once
// A piece of scenery the chase camera keeps out of: a box in the object's own space (around its
// mesh), which the lens, with a clearance around it, never enters. The level builder puts one on
// every prop: the finish gate and its banner, trees, rocks, signs.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace game {

class CameraObstacle : public rk::Component, private rk::TransformWatcher {
  RK_COMPONENT(CameraObstacle)
 public:
  CameraObstacle() = default;
  /// A copy watches nothing until asked.
  CameraObstacle(const CameraObstacle& other);
  CameraObstacle& operator=(const CameraObstacle&) = delete;
  ~CameraObstacle() override;

  rk::Vec3 center{0.0f};   ///< the box's centre in the object's space
  rk::Vec3 extents{0.5f};  ///< its half size in the object's space

  /// The shortest world move that takes `point`, with a ball of `clearance` around it, out of
  /// the box; zero when it is already clear.
  [[nodiscard]] rk::Vec3 PushOut(const rk::Vec3& point, float clearance) const;

  /// The ball round the box in world space that PushOut looks at first: a point farther than its
  /// radius plus the clearance from its centre is never pushed.
  void Bounds(rk::Vec3& centre, float& radius) const;
  /// From now on each change of the object's pose (or an ancestor's) adds one to `moves`.
  void CountMovesIn(const std::shared_ptr<std::uint64_t>& moves);

 private:
  void TransformChanged() override;

  // A ball around the box in world space, kept while the object's pose stands: the camera asks
  // every prop near it each step, and almost all are far away.
  mutable std::uint64_t boundsVersion_ = 0;
  mutable bool boundsKnown_ = false;
  mutable rk::Vec3 boundsCenter_{0.0f};
  mutable float boundsRadius_ = 0.0f;
  std::weak_ptr<std::uint64_t> moves_;
  bool watching_ = false;
};

/// The scene's camera obstacles filed by where they stand in a ground-plan grid, so the camera
/// asks only the few whose ball may hold the lens instead of every prop each step. It is filed
/// again whenever one of them has moved or the clearance changed.
class SceneryIndex {
 public:
  SceneryIndex() = default;
  /// A copy files the obstacles again before its first answer.
  SceneryIndex(const SceneryIndex&) {}
  SceneryIndex& operator=(const SceneryIndex&) {
    built_ = false;
    return *this;
  }

  /// Indices into `obstacles`, in their order, of every obstacle whose ball grown by `clearance`
  /// may hold `point`; the others would not push it.
  [[nodiscard]] std::span<const int> Near(const std::vector<rk::Ref<CameraObstacle>>& obstacles,
                                          const rk::Vec3& point, float clearance);

 private:
  void Build(const std::vector<rk::Ref<CameraObstacle>>& obstacles, float clearance);

  std::shared_ptr<std::uint64_t> moves_ = std::make_shared<std::uint64_t>(0);
  bool built_ = false;
  std::uint64_t builtMoves_ = 0;
  float builtClearance_ = 0.0f;
  std::size_t builtCount_ = 0;
  float minX_ = 0.0f, minZ_ = 0.0f;
  int nx_ = 0, nz_ = 0;
  bool whole_ = false;      ///< one list of every obstacle, wherever the point is
  std::vector<int> start_;  ///< cell c lists items_[start_[c] .. start_[c + 1])
  std::vector<int> items_;
};

}  // namespace game
