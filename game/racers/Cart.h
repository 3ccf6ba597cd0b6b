#pragma once
// The kart body shared by the player and the opponents: its rigid body and visual parts, the
// velocity and heading the controllers set each step, and the timed speed changes (boosts,
// fever boost, rocket tumble) and glider animation other parts ask for.
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/racers/KartSpacing.h"

namespace rk {
class Rigidbody;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace rk

namespace game {

class CartController;

/// How the kart body reads the ground and hides its tag, from assets/kart.json.
struct KartBodyTuning {
  float groundProbeLength = 0.0f;  ///< how far below the body the chassis looks for the ground
  float chassisTiltRate = 0.0f;    ///< how fast the chassis turns toward the ground's normal, per second
  rk::Vec3 hiddenTagPosition{0.0f};  ///< where the name tag waits while the kart is hidden
  KartSpacingTuning spacing;          ///< how the karts' looks keep out of one another
  void Visit(rk::FieldVisitor& v) {
    v.Field("groundProbeLength", groundProbeLength, {0.0f, 100.0f});
    v.Field("chassisTiltRate", chassisTiltRate, {0.0f, 1000.0f});
    v.Field("hiddenTagPosition", hiddenTagPosition);
    v.Record("spacing", spacing);
  }
};

/// The kart body's authored values, declared and described once: read from assets/racers.json
/// ("body") and held by every kart's Cart.
struct CartBodyValues {
  float rotationSmoothing = 10.0f;
  rk::Curve boost;
  float boostStrength = 12.0f;
  float boostDuration = 1.5f;
  rk::Curve feverBoost;
  rk::Curve cartFlip;
  rk::Curve stunVelocity;  ///< evaluated at elapsed seconds, not normalised time
  float rocketImpactDuration = 2.0f;
  rk::Curve gliderToggleScale;
  float gliderToggleDuration = 0.4f;
  float gliderOpenDelay = 0.2f;

  void Visit(rk::FieldVisitor& v) {
    v.Field("rotationSmoothing", rotationSmoothing, {0.0f, 1000.0f});
    v.Field("boost", boost);
    v.Field("boostStrength", boostStrength, {0.0f, 1000.0f});
    v.Field("boostDuration", boostDuration, {0.01f, 60.0f});
    v.Field("feverBoost", feverBoost);
    v.Field("cartFlip", cartFlip);
    v.Field("stunVelocity", stunVelocity);
    v.Field("rocketImpactDuration", rocketImpactDuration, {0.01f, 60.0f});
    v.Field("gliderToggleScale", gliderToggleScale);
    v.Field("gliderToggleDuration", gliderToggleDuration, {0.01f, 10.0f});
    v.Field("gliderOpenDelay", gliderOpenDelay, {0.0f, 10.0f});
  }
};

class Cart : public rk::Component, public CartBodyValues {
  RK_COMPONENT(Cart)
 public:
  rk::Ref<rk::Rigidbody> rigidbody;
  bool isActive = false;  ///< taking part in the race; boosts asked for while false are ignored
  rk::Ref<rk::MeshRenderer> cartMeshRenderer;
  rk::Ref<rk::GameObject> cartVisuals;  ///< root of the visible kart; follows the body
  rk::Ref<rk::GameObject> cartBase;     ///< the chassis; tilts toward the ground
  rk::Ref<rk::GameObject> glider;
  float acceleration = 20.0f;  ///< current forward speed, world units per second
  float initialAcceleration = 20.0f;  ///< reference speed: the base speed times the Speed factor once the roster has applied it
  /// The kart's own speed before any Speed upgrade: the template's, or the one drawn at spawn.
  /// The roster derives the raced speed from it, so applying the upgrade again changes nothing.
  float baseAcceleration = 20.0f;
  float accelerationAdditions = 0.0f;  ///< extra speed written each frame by a running boost
  rk::Vec3 visualsOffset{0.0f};
  /// How far the karts' spacing draws the kart aside of its body, on the ground, so that karts
  /// whose small collision balls touch are not seen inside one another (KartSpacing).
  rk::Vec3 spacingOffset{0.0f};
  float activeBoostDuration = 0.0f;
  rk::Ref<rk::GameObject> actorTag;  ///< the racer's name tag
  KartBodyTuning bodyTuning;
  std::vector<rk::Ref<rk::TrailRenderer>> skidMarks;
  rk::Ref<rk::ParticleSystem> speedTrailsVFX;
  std::vector<rk::Ref<rk::ParticleSystem>> waterSplashVFX;
  rk::Ref<rk::ParticleSystem> crateDestructionVFX;
  rk::Ref<rk::ParticleSystem> barrierDestructionVFX;
  rk::Ref<rk::ParticleSystem> barrelDestructionVFX;
  rk::Ref<rk::ParticleSystem> coneDestructionVFX;
  rk::Ref<rk::ParticleSystem> speedUpVFX;
  std::vector<rk::Ref<rk::ParticleSystem>> speedBoostVFX;
  std::vector<rk::Ref<rk::ParticleSystem>> smokeVFX;
  std::vector<rk::Ref<rk::ParticleSystem>> feverVFX;
  rk::Ref<rk::ParticleSystem> upgradeVFX;
  std::vector<rk::Ref<rk::TrailRenderer>> gliderTrails;
  rk::CallbackList<> onFeverBoost;  ///< a fever boost has started on this kart

  /// The controller on the same object (cached while it lives).
  [[nodiscard]] CartController* cartController();

  /// Velocity plus the boost along it; the vertical part is the body's own when applyGravity.
  void SetVelocity(const rk::Vec3& velocity, bool applyGravity = true);
  /// Turns the visuals toward `forward` with the rotation smoothing.
  void SetForward(const rk::Vec3& forward);
  void SetForward(const rk::Vec3& forward, const rk::Vec3& up);
  /// Places the body and stops it.
  void SetPosition(const rk::Vec3& position);
  void SetAcceleration(float value);
  void SetActive(bool active, bool kinematic, bool setVelZero);
  /// A timed speed change; for the player's kart it plays a light haptic unless `haptic` is
  /// false (a caller that gives its own feedback).
  void Boost(float strengthMultiplier, float duration, bool vfxBurst, bool haptic = true);
  void FeverBoost(float strengthMultiplier, float duration);
  void OnRocketHit();
  void ToggleGlider(bool active);
  void ToggleVisibility(bool visible);
  [[nodiscard]] bool isStunnedNow() const { return isStunned; }
  /// A speed-up boost or a fever boost is running: the chase camera's lens is wide while one is.
  [[nodiscard]] bool speedingUp() const { return boostSpeedsUp_ || feverSpeedsUp_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  /// Ground contacts of the body tell the chassis tilt which way is up, so a kart on the road
  /// needs no ray to find it.
  void OnCollisionEnter(const rk::Collision& collision) override { NoteGround(collision); }
  void OnCollisionStay(const rk::Collision& collision) override { NoteGround(collision); }
  void Visit(rk::FieldVisitor& v) override;

 protected:
  bool isStunned = false;

 private:
  void NoteGround(const rk::Collision& collision);
  [[nodiscard]] rk::LayerMask GroundMask() const;
  /// The controller when the race is presented around this kart, else null.
  [[nodiscard]] CartController* Presented();
  [[nodiscard]] float FrameTime() const;
  /// The player's camera lens: wide while any speed-up runs, back to normal once the last ends.
  void UpdateCameraFov();
  rk::Routine BoostRoutine(float strengthMultiplier, float duration, bool vfxBurst, bool haptic);
  rk::Routine FeverBoostRoutine(float strengthMultiplier, float duration);
  rk::Routine RocketHitRoutine();
  rk::Routine GliderRoutine(bool active);

  rk::Vec3 groundNormal_{0.0f};  ///< the most upward ground contact of the last physics step, or zero

  rk::Ref<CartController> cartController_;
  rk::RoutineHandle activeBoost;
  rk::RoutineHandle activeFeverBoost;
  rk::RoutineHandle activeRocketHit;
  rk::RoutineHandle activeGliderToggle;
  rk::Vec3 gliderInitialScale{1.0f};
  bool boostSpeedsUp_ = false;  ///< the running boost routine is a speed-up, not a slow-down
  bool feverSpeedsUp_ = false;  ///< the running fever routine speeds the kart up
};

}  // namespace game
