#pragma once
// Conversions between the game's glm maths and Bullet's. Bullet is only told numbers: the
// world's axes (left-handed, y up) mean nothing to it, so no axis is flipped.
#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"

namespace rk::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(const Vec3& p, const Quat& r) { return btTransform(ToBt(r), ToBt(p)); }
inline Vec3 ToVec(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quat ToQuat(const btQuaternion& q) {
  return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
              static_cast<float>(q.z()));
}

}  // namespace rk::detail
