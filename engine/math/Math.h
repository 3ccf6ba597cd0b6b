#pragma once
/// Vector, quaternion and scalar helpers in the game's conventions: y up, z forward, x right,
/// angles in degrees at every interface.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace rk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

namespace Vec {
inline constexpr Vec3 Zero{0, 0, 0};
inline constexpr Vec3 One{1, 1, 1};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Down{0, -1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Back{0, 0, -1};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Left{-1, 0, 0};
}  // namespace Vec

inline const Quat kIdentity{1, 0, 0, 0};

[[nodiscard]] float Clamp(float v, float lo, float hi);
[[nodiscard]] float Clamp01(float v);
/// Linear blend with the factor clamped to 0..1.
[[nodiscard]] float Lerp(float a, float b, float t);
[[nodiscard]] Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
[[nodiscard]] Vec2 Lerp(const Vec2& a, const Vec2& b, float t);
[[nodiscard]] float LerpUnclamped(float a, float b, float t);
[[nodiscard]] float InverseLerp(float a, float b, float v);
/// Shortest signed difference from a to b in degrees, in (-180, 180].
[[nodiscard]] float DeltaAngle(float a, float b);
/// Angle blend along the shorter arc, factor clamped to 0..1.
[[nodiscard]] float LerpAngle(float a, float b, float t);
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta);
[[nodiscard]] float Repeat(float t, float length);
[[nodiscard]] float PingPong(float t, float length);
[[nodiscard]] float Sign(float v);  ///< 1 for zero and positive values, as the game's maths expects
/// The engine's approximate float comparison: relative epsilon with an absolute floor.
[[nodiscard]] bool Approximately(float a, float b);
[[nodiscard]] float SmoothStep(float from, float to, float t);

[[nodiscard]] float Magnitude(const Vec3& v);
[[nodiscard]] float SqrMagnitude(const Vec3& v);
/// Unit vector, or zero for a (near) zero vector instead of NaN.
[[nodiscard]] Vec3 Normalized(const Vec3& v);
[[nodiscard]] Vec2 Normalized(const Vec2& v);
[[nodiscard]] float Distance(const Vec3& a, const Vec3& b);
[[nodiscard]] Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
[[nodiscard]] Vec3 ClampMagnitude(const Vec3& v, float maxLength);
/// Unsigned angle between two vectors in degrees.
[[nodiscard]] float Angle(const Vec3& a, const Vec3& b);
[[nodiscard]] float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Rotation from Euler angles in degrees: yaw (y), then pitch (x), then roll (z) about the
/// object's own axes, so a vector is rolled first.
[[nodiscard]] Quat Euler(const Vec3& degrees);
[[nodiscard]] Quat Euler(float x, float y, float z);
/// Euler angles in degrees (each in 0..360) that Euler() turns back into q.
[[nodiscard]] Vec3 EulerAngles(const Quat& q);
[[nodiscard]] Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
[[nodiscard]] Quat LookRotation(const Vec3& forward, const Vec3& up = Vec::Up);
[[nodiscard]] Quat FromToRotation(const Vec3& from, const Vec3& to);
[[nodiscard]] Quat Slerp(const Quat& a, const Quat& b, float t);  ///< factor clamped
[[nodiscard]] Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
[[nodiscard]] float Angle(const Quat& a, const Quat& b);
[[nodiscard]] Quat Inverse(const Quat& q);

/// Translation * rotation * scale.
[[nodiscard]] Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace rk
