#pragma once
/// How Rigidbody::AddForce interprets its vector.
namespace rk {

enum class ForceMode {
  Force,          ///< newtons, applied over the next physics step (mass matters)
  Acceleration,   ///< units/s², applied over the next physics step (mass ignored)
  Impulse,        ///< newton-seconds, changes the velocity at once (mass matters)
  VelocityChange  ///< units/s, added to the velocity at once (mass ignored)
};

}  // namespace rk
