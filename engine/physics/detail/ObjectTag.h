#pragma once
// What a Bullet collision object stands for: a body's compound of colliders, or one collider
// that has an object of its own (static colliders, triggers, meshes).

namespace rk::detail {

struct BodyState;
struct ColliderState;

struct ObjectTag {
  BodyState* body = nullptr;          ///< set for a body's compound
  ColliderState* collider = nullptr;  ///< set for a collider's own object
};

}  // namespace rk::detail
