#pragma once
// A piece of scenery the chase camera keeps out of: a box in the object's own space (around its
// mesh), which the lens, with a clearance around it, never enters. The level builder puts one on
// every prop: the finish gate and its banner, trees, rocks, signs.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace game {

class CameraScenery;

class CameraObstacle : public rk::Component, public rk::TransformWatcher {
  RK_COMPONENT(CameraObstacle)
 public:
  CameraObstacle() = default;
  /// A copy is a new obstacle: it belongs to no scenery until one takes it in.
  CameraObstacle(const CameraObstacle& other);
  ~CameraObstacle() override;

  rk::Vec3 center{0.0f};   ///< the box's centre in the object's space
  rk::Vec3 extents{0.5f};  ///< its half size in the object's space

  /// The shortest world move that takes `point`, with a ball of `clearance` around it, out of
  /// the box; zero when it is already clear.
  [[nodiscard]] rk::Vec3 PushOut(const rk::Vec3& point, float clearance) const;

  void OnDestroy() override { Leave(); }
  /// The pose moved: the scenery this obstacle is in files it again before its next look.
  void TransformChanged() override;

 private:
  friend class CameraScenery;
  /// Brings the ball around the box up to date with the object's pose.
  void RefreshBounds() const;
  void Leave();

  // A ball around the box in world space, kept while the object's pose stands: the camera asks
  // every prop each step, and almost all are far away.
  mutable std::uint64_t boundsVersion_ = 0;
  mutable bool boundsKnown_ = false;
  mutable rk::Vec3 boundsCenter_{0.0f};
  mutable float boundsRadius_ = 0.0f;
  CameraScenery* scenery_ = nullptr;  ///< not owning; the scenery lets go of it before it goes
  std::uint32_t slot_ = 0;            ///< its place in the scenery's list
};

/// The scene's camera obstacles filed by where they stand, so the lens asks only the few near it:
/// a flat grid over the ground (x and z) in which each obstacle is listed in every cell its ball,
/// grown by the clearance, reaches. An obstacle that moves is filed again before the next look.
/// Asking the near ones in list order answers exactly as asking all of them would.
class CameraScenery {
 public:
  CameraScenery() = default;
  /// A copy starts empty: the copy's owner takes in its own scenery.
  CameraScenery(const CameraScenery&) {}
  CameraScenery& operator=(const CameraScenery&) = delete;
  ~CameraScenery() { Clear(); }

  /// Takes in these obstacles, in this order (the order pushes are applied in).
  void Reset(const std::vector<CameraObstacle*>& obstacles);
  void Clear();
  [[nodiscard]] bool empty() const { return obstacles_.empty(); }
  [[nodiscard]] std::size_t size() const { return obstacles_.size(); }
  [[nodiscard]] CameraObstacle* obstacle(std::uint32_t slot) const { return obstacles_[slot].Get(); }

  /// The slots, in list order, of the obstacles whose ball grown by `clearance` may hold `point`;
  /// every other obstacle leaves the point alone.
  void Near(const rk::Vec3& point, float clearance, std::vector<std::uint32_t>& out);

 private:
  friend class CameraObstacle;
  struct Filed {
    bool known = false;    ///< listed in the grid
    bool moved = false;    ///< waiting on movedList_
    bool everywhere = false;  ///< too big for the grid: asked at every look
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;  ///< the cells it is listed in
  };
  void Moved(std::uint32_t slot);
  void File(std::uint32_t slot);
  void Unfile(std::uint32_t slot);
  [[nodiscard]] static std::uint64_t CellKey(int x, int z);

  std::vector<rk::Ref<CameraObstacle>> obstacles_;
  std::vector<Filed> filed_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;  ///< each list in slot order
  std::vector<std::uint32_t> everywhere_;  ///< slot order
  std::vector<std::uint32_t> movedList_;
  float clearance_ = -1.0f;  ///< the clearance the grid was filed with
};

}  // namespace game
