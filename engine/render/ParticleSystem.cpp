/*
 * Runs particles on the CPU from birth to the action taken once the last one is gone. Update
 * passes the frame time to Simulate, which first emits by rate and by bursts, then moves and ages
 * the particles, then refreshes the world box and checks for the end. Play and Stop mostly set
 * flags that Simulate acts on at its next step. Both rate and bursts go through Emit, which
 * enforces maxParticles.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

// A clone copies the authored settings and starts without particles.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startColor(o.startColor),
      gravityModifier(o.gravityModifier),
      simulationSpace(o.simulationSpace),
      maxParticles(o.maxParticles),
      useUnscaledTime(o.useUnscaledTime),
      stopAction(o.stopAction),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      coneAngle(o.coneAngle),
      radius(o.radius),
      sizeOverLifetime(o.sizeOverLifetime),
      colorOverLifetime(o.colorOverLifetime),
      material(o.material),
      blendMode(o.blendMode),
      renderMode(o.renderMode),
      lengthScale(o.lengthScale),
      velocityScale(o.velocityScale) {}

void ParticleSystem::ForEachChildSystem(const std::function<void(ParticleSystem&)>& fn) {
  std::vector<ParticleSystem*> all;
  gameObject().GetComponentsInChildren(all, true);
  // The list may hold this system itself, which the caller has already handled.
  for (ParticleSystem* ps : all)
    if (ps != this) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ++playCount_;
  if (!playing_) {
    playing_ = true;
    emitting_ = true;
    wasAlive_ = true;
    time_ = 0.0f;
    emitAccumulator_ = 0.0f;
    cycleStartPending_ = true;  // bursts at time 0 leave with the first simulation step
  }
  // Runs even when this system was already playing. Passing false keeps each child from starting a
  // search of its own.
  if (withChildren) ForEachChildSystem([](ParticleSystem& ps) { ps.Play(false); });
}

// Leaves wasAlive_ set, so the stop action still runs, in the first Simulate that finds no
// particles left.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  playing_ = false;
  emitting_ = false;
  cycleStartPending_ = false;
  if (clear) particles_.clear();
  if (withChildren) ForEachChildSystem([clear](ParticleSystem& ps) { ps.Stop(false, clear); });
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren) ForEachChildSystem([](ParticleSystem& ps) { ps.Clear(false); });
}

void ParticleSystem::Emit(int count) {
  Random& rng = Engine::Get().random();
  const bool world = simulationSpace == SimulationSpace::World;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const Vec3 scale = t.lossyScale();
  // At the limit the rest of the request is dropped, not saved for later: with 995 of 1000 alive,
  // Emit(10) adds five.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    if (shape == Shape::Cone) {
      // One disc point sets both the start and the lean, so a particle from the centre flies
      // straight along +z and one from the rim leans by the full coneAngle.
      const Vec2 disc = rng.InsideUnitCircle();
      // The tangent grows without bound towards 90 degrees, hence the clamp at 89.
      const float spread = std::tan(Clamp(coneAngle, 0.0f, 89.0f) * kDeg2Rad);
      pos = Vec3(disc * radius, 0.0f);
      dir = Normalized(Vec3(disc * spread, 1.0f));
    } else {
      const Vec3 p = rng.InsideUnitSphere();
      pos = p * radius;
      // A point almost at the centre has no usable direction to normalise, so a random one
      // replaces it.
      dir = SqrMagnitude(p) > 1e-8f ? Normalized(p) : rng.OnUnitSphere();
    }
    Particle part;
    const float speed = rng.Range(startSpeed.x, startSpeed.y);
    part.lifetime = std::max(rng.Range(startLifetime.x, startLifetime.y), 1e-4f);
    part.size = rng.Range(startSize.x, startSize.y);
    part.color = startColor;
    // World particles take the emitter's pose once, here; local ones stay in emitter space and
    // need the transform later. Scale widens the start position but not the speed.
    if (world) {
      part.position = origin + rotation * (pos * scale);
      part.velocity = rotation * dir * speed;
    } else {
      part.position = pos;
      part.velocity = dir * speed;
    }
    particles_.push_back(part);
  }
}

void ParticleSystem::EmitBursts(float from, float to) {
  // Bursts due in (from, to].
  for (const Burst& b : bursts) {
    // A cycles value of zero or less still fires once. With time 0.5, cycles 3 and interval 0.1
    // the bursts fall at 0.5, 0.6 and 0.7.
    for (int c = 0; c < std::max(b.cycles, 1); ++c) {
      const float at = b.time + static_cast<float>(c) * b.interval;
      // The open start keeps a burst that falls on the border of two steps from firing in both.
      if (at > from && at <= to) Emit(b.count);
    }
  }
}

// The windows of EmitBursts leave out their start, so a burst at time 0 needs this separate call.
void ParticleSystem::EmitCycleStartBursts() {
  for (const Burst& b : bursts)
    if (b.time <= 0.0f) Emit(b.count);
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  if (emitting_) {
    if (cycleStartPending_) {
      cycleStartPending_ = false;
      EmitCycleStartBursts();
    }
    const float from = time_;
    float to = time_ + dt;
    // The lower bound keeps the wrap below finite: subtracting a zero duration would loop forever.
    const float cycle = std::max(duration, 1e-3f);
    // The fraction carries over between steps. At 10 per second and steps of 0.016 s the sum grows
    // by 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ += rateOverTime * dt;
    const int n = static_cast<int>(std::floor(emitAccumulator_));
    emitAccumulator_ -= static_cast<float>(n);
    if (n > 0) Emit(n);
    if (to < cycle) {
      EmitBursts(from, to);
      time_ = to;
    } else if (looping) {
      // With a cycle of 1, time_ 0.9 and dt 2.5, to starts at 3.4: bursts in (0.9, 1] fire, to
      // wraps to 0.4, and the time-0 bursts fire once before those in (0, 0.4].
      EmitBursts(from, cycle);
      to -= cycle;
      while (to >= cycle) to -= cycle;  // a frame longer than a cycle skips whole cycles
      EmitCycleStartBursts();
      EmitBursts(0.0f, to);
      time_ = to;
    } else {
      EmitBursts(from, cycle);
      time_ = cycle;
      emitting_ = false;
    }
  }

  // Move and age. Most systems are idle most of the time: one with no particles skips the
  // look at its pose.
  if (!particles_.empty()) {
    Vec3 g = gravity * gravityModifier;
    if (simulationSpace == SimulationSpace::Local) g = transform().InverseTransformDirection(g);
    // Particles emitted in this step are moved by the whole dt too. Velocity changes before
    // position, so gravity already counts in this step's movement.
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity += g * dt;
      p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }

  if (!particles_.empty()) {
    const Mat4 toWorld = simulationSpace == SimulationSpace::Local ? transform().localToWorldMatrix() : Mat4(1.0f);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Particle& p : particles_) {
      lo = glm::min(lo, p.position);
      hi = glm::max(hi, p.position);
    }
    if (simulationSpace == SimulationSpace::Local) {
      // Transform the corners of the local box.
      Vec3 wlo(1e30f), whi(-1e30f);
      for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: 5 (binary 101) takes high x, low y, high z. A rotation
        // can make any of the eight the outermost.
        const Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const Vec3 w = Vec3(toWorld * Vec4(c, 1.0f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
      }
      lo = wlo;
      hi = whi;
    }
    boundsMin_ = lo;
    boundsMax_ = hi;
  }

  if (!emitting_ && playing_ && particles_.empty()) playing_ = false;  // a finished one-shot
  // wasAlive_ is set only by Play, so particles from a bare Emit run no stop action, and Finish
  // clears it so that the action runs once per play.
  if (!playing_ && particles_.empty() && wasAlive_) Finish();
}

void ParticleSystem::Finish() {
  wasAlive_ = false;
  switch (stopAction) {
    case StopAction::None:
      break;
    case StopAction::Disable:
      gameObject().SetActive(false);
      break;
    case StopAction::Destroy:
      gameObject().engine().Destroy(gameObject());
      break;
  }
}

void ParticleSystem::Update() {
  const Time& t = gameObject().engine().time();
  Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSystem::OnEnable() {
  gameObject().engine().System<RenderRegistry>().Add(this);
  // Child systems are left to their own OnEnable and playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  gameObject().engine().System<RenderRegistry>().Remove(this);
  playing_ = false;
  emitting_ = false;
  // Drops a stop action that was still due, so a play cut short by disabling does not run it.
  wasAlive_ = false;
  particles_.clear();
}

}  // namespace rk
