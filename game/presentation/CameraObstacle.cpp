#include "game/presentation/CameraObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace game {

namespace {
/// The side of a scenery grid cell, in metres: a few props' width, so the lens's cell lists a
/// handful of them.
constexpr float kSceneryCell = 16.0f;
/// Past this many cells a side (or this far out), an obstacle is asked at every look instead.
constexpr int kMostCellsASide = 32;
constexpr float kFarthestFiled = 1.0e5f;
}  // namespace

CameraObstacle::CameraObstacle(const CameraObstacle& other)
    : rk::Component(other), rk::TransformWatcher(other), center(other.center), extents(other.extents) {}

CameraObstacle::~CameraObstacle() { Leave(); }

void CameraObstacle::Leave() {
  if (!scenery_) return;
  transform().RemoveWatcher(*this);
  CameraScenery* scenery = scenery_;
  scenery_ = nullptr;
  scenery->Unfile(slot_);
  scenery->obstacles_[slot_] = nullptr;
}

void CameraObstacle::TransformChanged() {
  if (scenery_) scenery_->Moved(slot_);
}

void CameraObstacle::RefreshBounds() const {
  const rk::Transform& t = transform();
  if (boundsKnown_ && boundsVersion_ == t.version()) return;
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

rk::Vec3 CameraObstacle::PushOut(const rk::Vec3& point, float clearance) const {
  const rk::Transform& t = transform();
  RefreshBounds();
  const float near = boundsRadius_ + clearance;
  if (rk::SqrMagnitude(point - boundsCenter_) > near * near) return rk::Vec3(0.0f);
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

// ---------------------------------------------------------------------------------------------

void CameraScenery::Clear() {
  for (rk::Ref<CameraObstacle>& ref : obstacles_) {
    if (CameraObstacle* o = ref.Get(); o && o->scenery_ == this) {
      o->transform().RemoveWatcher(*o);
      o->scenery_ = nullptr;
    }
  }
  obstacles_.clear();
  filed_.clear();
  cells_.clear();
  everywhere_.clear();
  movedList_.clear();
  clearance_ = -1.0f;
}

void CameraScenery::Reset(const std::vector<CameraObstacle*>& obstacles) {
  Clear();
  for (CameraObstacle* o : obstacles) {
    if (!o || o->scenery_) continue;  // one scenery per obstacle
    o->scenery_ = this;
    o->slot_ = static_cast<std::uint32_t>(obstacles_.size());
    o->transform().AddWatcher(*o);
    obstacles_.emplace_back(o);
  }
  filed_.assign(obstacles_.size(), Filed{});
}

std::uint64_t CameraScenery::CellKey(int x, int z) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

void CameraScenery::Moved(std::uint32_t slot) {
  Filed& f = filed_[slot];
  if (f.moved) return;
  f.moved = true;
  movedList_.push_back(slot);
}

void CameraScenery::Unfile(std::uint32_t slot) {
  Filed& f = filed_[slot];
  if (!f.known) return;
  f.known = false;
  auto drop = [slot](std::vector<std::uint32_t>& list) {
    const auto it = std::lower_bound(list.begin(), list.end(), slot);
    if (it != list.end() && *it == slot) list.erase(it);
  };
  if (f.everywhere) {
    drop(everywhere_);
    return;
  }
  for (int x = f.x0; x <= f.x1; ++x)
    for (int z = f.z0; z <= f.z1; ++z)
      if (auto it = cells_.find(CellKey(x, z)); it != cells_.end()) drop(it->second);
}

void CameraScenery::File(std::uint32_t slot) {
  const CameraObstacle* o = obstacles_[slot].Get();
  if (!o) return;
  // Reading the pose here means the next move is told again.
  static_cast<void>(o->transform().position());
  o->RefreshBounds();
  Filed& f = filed_[slot];
  f.known = true;
  auto insert = [slot](std::vector<std::uint32_t>& list) { list.insert(std::lower_bound(list.begin(), list.end(), slot), slot); };
  // A little wider than the exact reach, so rounding never leaves out a box the lens touches.
  const float near = std::abs(o->boundsRadius_ + clearance_);
  const float reach = near * 1.001f + 0.05f;
  const rk::Vec3& c = o->boundsCenter_;
  const bool finite = std::isfinite(reach) && std::isfinite(c.x) && std::isfinite(c.z);
  if (!finite || std::abs(c.x) + reach > kFarthestFiled || std::abs(c.z) + reach > kFarthestFiled ||
      reach > kSceneryCell * static_cast<float>(kMostCellsASide) * 0.5f) {
    f.everywhere = true;
    insert(everywhere_);
    return;
  }
  f.everywhere = false;
  f.x0 = static_cast<int>(std::floor((c.x - reach) / kSceneryCell));
  f.x1 = static_cast<int>(std::floor((c.x + reach) / kSceneryCell));
  f.z0 = static_cast<int>(std::floor((c.z - reach) / kSceneryCell));
  f.z1 = static_cast<int>(std::floor((c.z + reach) / kSceneryCell));
  for (int x = f.x0; x <= f.x1; ++x)
    for (int z = f.z0; z <= f.z1; ++z) insert(cells_[CellKey(x, z)]);
}

void CameraScenery::Near(const rk::Vec3& point, float clearance, std::vector<std::uint32_t>& out) {
  out.clear();
  if (clearance != clearance_) {  // filed afresh for a new clearance
    clearance_ = clearance;
    cells_.clear();
    everywhere_.clear();
    movedList_.clear();
    for (std::uint32_t s = 0; s < filed_.size(); ++s) {
      filed_[s] = Filed{};
      File(s);
    }
  }
  for (const std::uint32_t s : movedList_) {
    filed_[s].moved = false;
    Unfile(s);
    File(s);
  }
  movedList_.clear();
  if (!std::isfinite(point.x) || !std::isfinite(point.z) || std::abs(point.x) > kFarthestFiled ||
      std::abs(point.z) > kFarthestFiled) {
    for (std::uint32_t s = 0; s < obstacles_.size(); ++s) out.push_back(s);  // off the grid: ask them all
    return;
  }
  const int x = static_cast<int>(std::floor(point.x / kSceneryCell));
  const int z = static_cast<int>(std::floor(point.z / kSceneryCell));
  const auto it = cells_.find(CellKey(x, z));
  if (it == cells_.end()) {
    out = everywhere_;
    return;
  }
  out.resize(it->second.size() + everywhere_.size());
  std::merge(it->second.begin(), it->second.end(), everywhere_.begin(), everywhere_.end(), out.begin());
}

}  // namespace game
