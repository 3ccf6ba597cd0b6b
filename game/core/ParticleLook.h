#pragma once
// How one authored particle effect looks: the karts' effects (racers.json) and the track objects'
// (objects.json) are both described and dressed by this one record.
#include "engine/core/FieldVisitor.h"
#include "engine/math/Math.h"

namespace rk {
class ParticleSystem;
}

namespace game {

struct ParticleLook {
  rk::Vec4 color{1.0f};
  float rate = 0.0f;      ///< particles a second while playing
  float lifetime = 0.5f;
  float speed = 0.0f;
  float size = 0.2f;
  int burst = 0;          ///< particles at once when it starts
  /// color, lifetime and size must be given; an effect without rate, speed or burst has none.
  void Visit(rk::FieldVisitor& v);
  /// Colour, rate, speed, size and burst onto `ps`, simulated in world space. The lifetime's
  /// spread and whether it loops are the caller's.
  void ApplyTo(rk::ParticleSystem& ps) const;
};

}  // namespace game
