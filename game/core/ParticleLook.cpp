/*
 * Reads an authored particle look with its allowed ranges and copies it onto a particle system.
 */
#include "game/core/ParticleLook.h"

#include "engine/render/ParticleSystem.h"

namespace game {

void ParticleLook::Visit(rk::FieldVisitor& v) {
  v.Field("color", color);
  v.Optional("rate", rate, {0.0f, 1000.0f});
  v.Field("lifetime", lifetime, {0.01f, 60.0f});
  v.Optional("speed", speed, {0.0f, 1000.0f});
  v.Field("size", size, {0.001f, 100.0f});
  v.Optional("burst", burst, {0.0f, 1000.0f});
}

void ParticleLook::ApplyTo(rk::ParticleSystem& ps) const {
  ps.startColor = color;
  ps.rateOverTime = rate;
  // Speed and size become ranges topped by the authored value: speed 5 gives 3 to 5.
  ps.startSpeed = rk::Vec2(speed * 0.6f, speed);
  ps.startSize = rk::Vec2(size * 0.7f, size);
  ps.simulationSpace = rk::ParticleSystem::SimulationSpace::World;
  // Appended, not replaced, so applying a look twice leaves two bursts.
  if (burst > 0) ps.bursts.push_back({0.0f, burst, 1, 0.1f});
}

}  // namespace game
