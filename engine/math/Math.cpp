/*
 * Implements the scalar, vector and rotation helpers as stateless functions that build on one
 * another. Clamp01 bounds the blend factors, Repeat does the wrapping behind the angle functions,
 * and Normalized guards directions against division by zero. Degrees are converted to radians just
 * around the trigonometric calls. Euler and EulerAngles must agree on one rotation order, so a
 * change to either needs the matching change in the other.
 */
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace rk {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float Repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  // floor rounds down, so negative input wraps upward: -30 with length 360 gives 330. A tiny
  // negative t can round to exactly length, so callers needing a half-open range must handle that
  // value.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  t = Repeat(t, length * 2.0f);
  // Folds a wrap of twice the length into a triangle wave: t = 3 with length 2 gives 2 - |3 - 2| =
  // 1.
  return length - std::fabs(t - length);
}

float DeltaAngle(float a, float b) {
  float d = Repeat(b - a, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20, the shorter way round.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 20 is 365.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself once it is within reach prevents overshoot and jitter around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  const float eps = std::numeric_limits<float>::epsilon();
  // The tolerance grows with the larger magnitude, about 0.001 at 1000; the floor keeps
  // comparisons near zero from demanding exact equality.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), eps * 8.0f);
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // Cubic 3t² - 2t³, flat at both ends: t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Magnitude(const Vec3& v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }

Vec3 Normalized(const Vec3& v) {
  const float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vec3(0.0f);
}

Vec2 Normalized(const Vec2& v) {
  const float m = std::sqrt(glm::dot(v, v));
  return m > 1e-5f ? v / m : Vec2(0.0f);
}

float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const float sq = glm::dot(normal, normal);
  if (sq < 1e-12f) return v;
  // Dividing by the squared length lets the normal have any length: v = (3, 4, 0) with normal (0,
  // 2, 0) gives (3, 0, 0).
  return v - normal * (glm::dot(v, normal) / sq);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float sq = SqrMagnitude(v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

float Angle(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would return NaN, hence the clamp.
  return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  // Positive when the turn follows the right-hand rule about axis: z to x about y is +90. A zero
  // cross product counts as positive, so opposite vectors give +180.
  return unsignedAngle * Sign(glm::dot(axis, glm::cross(from, to)));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat Euler(const Vec3& d) {
  // Yaw about y, then pitch about the yawed x, then roll about the final z: q = qy * qx * qz.
  return AngleAxis(d.y, Vec::Up) * AngleAxis(d.x, Vec::Right) * AngleAxis(d.z, Vec::Forward);
}

Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

Vec3 EulerAngles(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read pitch from the forward vector's y and the rest
  // from the remaining terms.
  const glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row].
  const float sinPitch = Clamp(-m[2][1], -1.0f, 1.0f);
  // asin covers -90 to 90 only, so a pitch of -30 comes out of wrap as 330.
  float x = std::asin(sinPitch);
  float y, z;
  // Within about 0.8 degrees of straight up or down, the terms used for yaw and roll shrink
  // towards zero and no longer separate the two.
  if (std::fabs(sinPitch) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    const float deg = Repeat(rad * kRad2Deg, 360.0f);
    return deg >= 360.0f ? 0.0f : deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (SqrMagnitude(f) < 1e-12f) return kIdentity;
  Vec3 r = glm::cross(up, f);
  if (SqrMagnitude(r) < 1e-12f) {
    // Forward parallel to up: pick any right that is perpendicular.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vec::Right : Vec::Forward, f);
    // The second cross product turns the helper into a right vector perpendicular to f. With f
    // along +y it yields +x, and up then becomes -z.
    r = glm::cross(f, r);
  }
  r = Normalized(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = Normalized(from), b = Normalized(to);
  const float d = glm::dot(a, b);
  if (d > 0.999999f) return kIdentity;
  if (d < -0.999999f) {
    // Opposite vectors leave the half-turn axis open, so any perpendicular will do; y replaces x
    // when a lies along x.
    Vec3 axis = glm::cross(Vec::Right, a);
    if (SqrMagnitude(axis) < 1e-6f) axis = glm::cross(Vec::Up, a);
    return glm::angleAxis(kPi, Normalized(axis));
  }
  // Adding 1 to the cosine yields the half-angle quaternion after normalising, without
  // trigonometry. A zero input vector gives d = 0 and no cross product, hence the identity.
  return glm::normalize(Quat(1.0f + d, glm::cross(a, b)));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Angle reports 0 below roughly 0.16 degrees, so this both avoids the division and lands exactly
  // on the target.
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
  // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so points
  // are scaled, then rotated, then moved.
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}

}  // namespace rk
