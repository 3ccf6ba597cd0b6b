#pragma once
/// The game's one random generator. Seeded, it replays exactly.
///
/// Float ranges include both ends; integer ranges exclude the upper bound.
#include <cstdint>

#include "engine/math/Math.h"

namespace rk {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed5eedULL) { Seed(seed); }
  void Seed(std::uint64_t seed);
  [[nodiscard]] std::uint64_t seed() const { return seed_; }

  /// Uniform in [0, 1], both ends included.
  [[nodiscard]] float Value();
  /// Uniform in [min, max], both ends included (the arguments may come in either order).
  [[nodiscard]] float Range(float min, float max);
  /// Uniform integer in [min, max); min when the range is empty.
  [[nodiscard]] int Range(int min, int max);
  /// Uniform point inside the unit circle.
  [[nodiscard]] Vec2 InsideUnitCircle();
  /// Uniform point inside the unit sphere.
  [[nodiscard]] Vec3 InsideUnitSphere();
  [[nodiscard]] Vec3 OnUnitSphere();
  [[nodiscard]] std::uint64_t NextU64();

 private:
  std::uint64_t seed_ = 0;
  std::uint64_t state_[4] = {};  ///< xoshiro256** state
};

}  // namespace rk
