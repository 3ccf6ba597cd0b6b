#pragma once
/// Emits, moves and fades small camera-facing sprites: dust, sparks, flames, splashes.
///
/// The simulation runs in Update (also headless); only drawing needs the GPU. Every random
/// choice comes from the engine's random generator, so a seeded run replays exactly.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Material.h"

namespace rk {

class ParticleSystem : public Component {
  RK_COMPONENT(ParticleSystem)
 public:
  enum class Shape {
    Cone,    ///< from a disc of `radius` along the local +z, spreading by `coneAngle`
    Sphere,  ///< from inside a ball of `radius`, outwards
  };
  enum class SimulationSpace {
    Local,  ///< particles move with the emitter
    World,  ///< particles stay where they were emitted
  };
  enum class StopAction { None, Disable, Destroy };
  enum class BlendMode { Alpha, Additive };
  enum class RenderMode {
    Billboard,  ///< square facing the camera
    Stretched,  ///< long along the particle's velocity (speed lines, sparks)
  };

  /// A one-off emission of `count` particles `time` seconds into each cycle, repeated `cycles`
  /// times `interval` seconds apart.
  struct Burst {
    float time = 0.0f;
    int count = 10;
    int cycles = 1;
    float interval = 0.1f;
  };

  struct Particle {
    Vec3 position{0.0f};  ///< in the simulation space
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;    ///< at birth; sizeOverLifetime scales it
    Color color{1.0f};    ///< at birth; colorOverLifetime multiplies it
    [[nodiscard]] float normalizedAge() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
  };

  // Main.
  float duration = 5.0f;          ///< length of one emission cycle
  bool looping = true;
  bool playOnAwake = true;        ///< start playing whenever the object becomes active
  Vec2 startLifetime{1.0f, 1.0f}; ///< random between the two (inclusive)
  Vec2 startSpeed{5.0f, 5.0f};
  Vec2 startSize{1.0f, 1.0f};
  Color startColor{1.0f};
  float gravityModifier = 0.0f;   ///< multiple of `gravity`
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  StopAction stopAction = StopAction::None;  ///< once stopped and the last particle is gone

  // Emission.
  float rateOverTime = 10.0f;     ///< particles per second while emitting
  std::vector<Burst> bursts;

  // Shape.
  Shape shape = Shape::Cone;
  float coneAngle = 25.0f;        ///< degrees
  float radius = 1.0f;

  // Over the particle's life (evaluated at age / lifetime).
  Curve sizeOverLifetime = Curve::Constant(1.0f);
  Gradient colorOverLifetime;

  // Drawing.
  MaterialPtr material;           ///< optional: its texture and colour; none: a soft round dot
  BlendMode blendMode = BlendMode::Alpha;
  RenderMode renderMode = RenderMode::Billboard;
  float lengthScale = 2.0f;       ///< stretched: length in sizes
  float velocityScale = 0.0f;     ///< stretched: extra length per unit of speed

  /// Acceleration applied with gravityModifier; the physics world's gravity by default.
  static inline Vec3 gravity{0.0f, -9.81f, 0.0f};

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);

  /// Starts (or restarts a stopped system); bursts at time 0 come out at the next simulation
  /// step. Does nothing while already playing.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// Emits `count` particles now, playing or not.
  void Emit(int count);
  /// Advances the simulation (Update does this with the frame time).
  void Simulate(float seconds);

  [[nodiscard]] bool isPlaying() const { return playing_; }
  /// How many times Play has been asked of this system (a play of a parent counts here too).
  [[nodiscard]] int playCount() const { return playCount_; }
  [[nodiscard]] bool isEmitting() const { return emitting_; }
  /// Playing, or still showing particles.
  [[nodiscard]] bool IsAlive() const { return playing_ || !particles_.empty(); }
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  [[nodiscard]] float time() const { return time_; }
  /// World-space box around the live particles (valid when particleCount() > 0).
  [[nodiscard]] const Vec3& boundsMin() const { return boundsMin_; }
  [[nodiscard]] const Vec3& boundsMax() const { return boundsMax_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EmitBursts(float from, float to);
  void EmitCycleStartBursts();
  void ForEachChildSystem(const std::function<void(ParticleSystem&)>& fn);
  void Finish();

  std::vector<Particle> particles_;
  bool playing_ = false;
  int playCount_ = 0;
  bool emitting_ = false;
  bool wasAlive_ = false;          ///< played since the last stop action ran
  bool cycleStartPending_ = false; ///< the time-0 bursts of a new play are still to come
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
};

}  // namespace rk
