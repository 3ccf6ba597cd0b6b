#include "game/presentation/camera/CameraObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace game {

CameraObstacle::CameraObstacle(const CameraObstacle& other)
    : rk::Component(other), rk::TransformWatcher(), center(other.center), extents(other.extents) {}

CameraObstacle::~CameraObstacle() {
  if (watching_) transform().RemoveWatcher(*this);
}

void CameraObstacle::CountMovesIn(const std::shared_ptr<std::uint64_t>& moves) {
  moves_ = moves;
  if (!watching_) transform().AddWatcher(*this);
  watching_ = true;
  (void)transform().position();  // the pose is read, so its next change tells
}

void CameraObstacle::TransformChanged() {
  if (const std::shared_ptr<std::uint64_t> moves = moves_.lock()) ++*moves;
}

void CameraObstacle::Bounds(rk::Vec3& centre, float& radius) const {
  const rk::Transform& t = transform();
  if (!boundsKnown_ || boundsVersion_ != t.version()) {
    boundsCenter_ = t.TransformPoint(center);
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
      rk::Vec3 unit{0.0f};
      unit[i] = extents[i];
      reach += rk::Magnitude(t.TransformVector(unit));
    }
    boundsRadius_ = reach;
    boundsVersion_ = t.version();
    boundsKnown_ = true;
  }
  centre = boundsCenter_;
  radius = boundsRadius_;
}

rk::Vec3 CameraObstacle::PushOut(const rk::Vec3& point, float clearance) const {
  const rk::Transform& t = transform();
  rk::Vec3 ballCentre;
  float ballRadius = 0.0f;
  Bounds(ballCentre, ballRadius);
  const float near = ballRadius + clearance;
  if (rk::SqrMagnitude(point - ballCentre) > near * near) return rk::Vec3(0.0f);
  const rk::Vec3 local = t.InverseTransformPoint(point) - center;
  int axis = -1;
  float shortest = 0.0f, side = 1.0f;
  rk::Vec3 direction{0.0f};
  for (int i = 0; i < 3; ++i) {
    rk::Vec3 unit{0.0f};
    unit[i] = 1.0f;
    const rk::Vec3 world = t.TransformVector(unit);
    const float length = rk::Magnitude(world);  // world units per unit of this axis
    if (length <= 0.0f) return rk::Vec3(0.0f);
    const float depth = extents[i] * length + clearance - std::abs(local[i]) * length;
    if (depth <= 0.0f) return rk::Vec3(0.0f);  // clear along this axis: outside the box
    if (axis < 0 || depth < shortest) {
      axis = i;
      shortest = depth;
      side = local[i] < 0.0f ? -1.0f : 1.0f;
      direction = world / length;
    }
  }
  return direction * (shortest * side);
}

namespace {
/// Side of a grid cell, in metres: a few props to a cell along the road.
constexpr float kSceneryCell = 16.0f;
/// Added round each ball when it is filed, far more than float rounding of the distance test.
constexpr float kSceneryPad = 1.0f;
}  // namespace

void SceneryIndex::Build(const std::vector<rk::Ref<CameraObstacle>>& obstacles, float clearance) {
  built_ = true;
  builtClearance_ = clearance;
  builtCount_ = obstacles.size();
  struct Ball {
    int index;
    float x0, z0, x1, z1;
  };
  std::vector<Ball> balls;
  bool whole = false;  ///< a ball not filed in a cell: every obstacle is looked at
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    CameraObstacle* o = obstacles[i].Get();
    if (!o) continue;  // gone for good: it never pushes again
    o->CountMovesIn(moves_);
    rk::Vec3 c;
    float r = 0.0f;
    o->Bounds(c, r);
    const float reach = r + clearance + kSceneryPad;
    balls.push_back({static_cast<int>(i), c.x - reach, c.z - reach, c.x + reach, c.z + reach});
    const Ball& b = balls.back();
    if (!std::isfinite(b.x0) || !std::isfinite(b.z0) || !std::isfinite(b.x1) || !std::isfinite(b.z1)) whole = true;
  }
  builtMoves_ = *moves_;  // reading the poses above told of nothing new
  start_.clear();
  items_.clear();
  nx_ = nz_ = 0;
  whole_ = false;
  if (balls.empty()) return;
  float maxX = balls.front().x1, maxZ = balls.front().z1;
  minX_ = balls.front().x0;
  minZ_ = balls.front().z0;
  for (const Ball& b : balls) {
    minX_ = std::min(minX_, b.x0);
    minZ_ = std::min(minZ_, b.z0);
    maxX = std::max(maxX, b.x1);
    maxZ = std::max(maxZ, b.z1);
  }
  // Scenery spread farther than this many cells a side (or not where a number says) is looked at
  // whole.
  constexpr float kMaxCells = 4096.0f;
  const float cellsX = std::floor((maxX - minX_) / kSceneryCell) + 1.0f;
  const float cellsZ = std::floor((maxZ - minZ_) / kSceneryCell) + 1.0f;
  if (whole || !(cellsX <= kMaxCells && cellsZ <= kMaxCells)) {
    nx_ = nz_ = 1;
    whole_ = true;
    start_ = {0, static_cast<int>(balls.size())};
    for (const Ball& b : balls) items_.push_back(b.index);
    return;
  }
  nx_ = static_cast<int>(cellsX);
  nz_ = static_cast<int>(cellsZ);
  auto cellOf = [](float v, float lo, int n) {
    return std::clamp(static_cast<int>(std::floor((v - lo) / kSceneryCell)), 0, n - 1);
  };
  std::vector<int> count(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_) + 1, 0);
  auto each = [&](const Ball& b, auto&& fn) {
    for (int z = cellOf(b.z0, minZ_, nz_); z <= cellOf(b.z1, minZ_, nz_); ++z)
      for (int x = cellOf(b.x0, minX_, nx_); x <= cellOf(b.x1, minX_, nx_); ++x)
        fn(static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x));
  };
  for (const Ball& b : balls) each(b, [&](std::size_t c) { ++count[c + 1]; });
  for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
  start_ = count;
  items_.resize(static_cast<std::size_t>(count.back()));
  // Balls are filed in obstacle order, so each cell lists its obstacles in that order too.
  for (const Ball& b : balls) each(b, [&](std::size_t c) { items_[static_cast<std::size_t>(count[c]++)] = b.index; });
}

std::span<const int> SceneryIndex::Near(const std::vector<rk::Ref<CameraObstacle>>& obstacles, const rk::Vec3& point,
                                        float clearance) {
  if (!built_ || *moves_ != builtMoves_ || clearance != builtClearance_ || obstacles.size() != builtCount_)
    Build(obstacles, clearance);
  if (nx_ == 0) return {};
  int x = 0, z = 0;
  if (!whole_) {
    const float fx = std::floor((point.x - minX_) / kSceneryCell);
    const float fz = std::floor((point.z - minZ_) / kSceneryCell);
    if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(nx_) && fz < static_cast<float>(nz_))) return {};
    x = static_cast<int>(fx);
    z = static_cast<int>(fz);
  }
  const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x);
  return std::span<const int>(items_).subspan(static_cast<std::size_t>(start_[c]),
                                              static_cast<std::size_t>(start_[c + 1] - start_[c]));
}

}  // namespace game
