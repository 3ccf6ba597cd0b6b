#pragma once
// The player's kart controller: the horizontal drag moves a target point across the track and the
// kart drives toward it; the engine pitch follows the speed; the kart glides off fans and off the
// final ramp. The race is presented around its kart, its death and landing end the race, and
// fever mode is its own.
#include "engine/audio/AudioSource.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include <memory>

#include "game/race/Difficulty.h"
#include "game/racers/CartController.h"

namespace game {

/// The player's authored driving, gliding, fever and engine-sound values, declared and described
/// once: read from assets/racers.json ("player") and held by the player's controller.
struct PlayerDrivingValues {
  float startDistance = 0.0f;  ///< where the kart stands before the first frame, from the track's start
  float steeringStrength = 1.0f;       ///< world units of target per world unit of pointer travel
  float steeringAmount = 1.0f;         ///< lateral speed per unit of lateral error
  float steeringPositionClamp = 1.0f;  ///< largest target offset either side of the centre line
  float steeringTurnStrength = 0.0f;   ///< degrees of yaw per unit of lateral error
  float glidingStrength = 0.0f;      ///< degrees of yaw per world unit of pointer travel
  float glidingSmoothing = 0.0f;     ///< rate at which the kart's yaw follows the steered yaw
  float glidingTilt = 0.0f;
  float glidingTurnStrength = 0.0f;  ///< roll per degree of yaw still to turn
  rk::Curve glidingJumpAccelerationMultiplier;  ///< forward-speed factor over the glide
  float glidingGravity = 0.0f;          ///< descent speed of a short glide
  float glidingDefaultVelocity = 0.0f;  ///< forward speed of a short glide
  rk::Curve glideJump;  ///< vertical-velocity profile of a short glide's jump phase
  float glideJumpDuration = 0.5f;
  float glideJumpHeightMultiplier = 1.0f;
  float glidingFallingGravity = 0.0f;  ///< descent speed of the finish glide with the glider closed
  /// Racing this long without getting any farther down the track (wedged off the road, say)
  /// puts the kart out of the race, as a fall past every ground does: a race always ends.
  float stallSeconds = 6.0f;
  float killHorizontalSpeed = 1.0f;
  int feverModeKillsRequired = 3;
  float feverModeDuration = 4.0f;
  float feverModeSpeedMltpl = 1.0f;
  float accelerationEnginePitchMultiplier = 1.0f;
  float accelerationEnginePitchOffset = 0.0f;
  float accelerationEnginePitchSmoothing = 1.0f;

  void Visit(rk::FieldVisitor& v) {
    v.Field("startDistance", startDistance, {0.0f, 100000.0f});
    v.Field("steeringStrength", steeringStrength, {0.0f, 10000.0f});
    v.Field("steeringAmount", steeringAmount, {0.0f, 1000.0f});
    // The target is divided by the clamp to give the camera its steering percent.
    v.Field("steeringPositionClamp", steeringPositionClamp, {0.01f, 1000.0f});
    v.Field("steeringTurnStrength", steeringTurnStrength, {0.0f, 1000.0f});
    v.Field("glidingStrength", glidingStrength, {0.0f, 100000.0f});
    v.Field("glidingSmoothing", glidingSmoothing, {0.0f, 1000.0f});
    v.Field("glidingTilt", glidingTilt, {-1000.0f, 1000.0f});
    v.Field("glidingTurnStrength", glidingTurnStrength, {-1000.0f, 1000.0f});
    v.Field("glidingJumpAccelerationMultiplier", glidingJumpAccelerationMultiplier);
    v.Field("glidingGravity", glidingGravity, {0.0f, 1000.0f});
    v.Field("glidingDefaultVelocity", glidingDefaultVelocity, {0.0f, 1000.0f});
    v.Field("glideJump", glideJump);
    // Both divide the finish glide's jump settings.
    v.Field("glideJumpDuration", glideJumpDuration, {0.01f, 60.0f});
    v.Field("glideJumpHeightMultiplier", glideJumpHeightMultiplier, {0.01f, 1000.0f});
    v.Field("glidingFallingGravity", glidingFallingGravity, {0.0f, 1000.0f});
    v.Field("stallSeconds", stallSeconds, {1.0f, 600.0f});
    v.Field("killHorizontalSpeed", killHorizontalSpeed, {0.0f, 1000.0f});
    v.Field("feverModeKillsRequired", feverModeKillsRequired, {1.0f, 1000.0f});
    v.Field("feverModeDuration", feverModeDuration, {0.01f, 60.0f});
    v.Field("feverModeSpeedMltpl", feverModeSpeedMltpl, {0.0f, 100.0f});
    v.Field("accelerationEnginePitchMultiplier", accelerationEnginePitchMultiplier, {0.0f, 10.0f});
    v.Field("accelerationEnginePitchOffset", accelerationEnginePitchOffset, {-4.0f, 4.0f});
    v.Field("accelerationEnginePitchSmoothing", accelerationEnginePitchSmoothing, {0.0f, 1000.0f});
  }
};

class PlayerCartController : public CartController, public PlayerDrivingValues {
  RK_COMPONENT(PlayerCartController)
 public:
  rk::Ref<rk::GameObject> t;  ///< the track frame: on the kart's projection, facing along the track
  int playerPlacement = 0;     ///< the player's index in the standings, written by the roster
  bool isSteering = false;
  float steeringPercentSigned = 0.0f;  ///< the target over the clamp, -1..1
  float currentSteeringVelocity = 0.0f;  ///< lateral error: target minus current lateral offset
  rk::Vec3 cartRelativeTrackPosition{0.0f};  ///< the kart's position in the track frame

  // Gliding.
  bool isGliding = false;
  float currentGlidingSteering = 0.0f;  ///< current roll in degrees
  float currentGlidingInputSteering = 0.0f;  ///< yaw offset asked for by the drag, degrees
  /// The curves over the saved level; the player's side takes the crosswind on jump pads' glides.
  std::shared_ptr<const DifficultyTuning> difficulty;
  bool endGlideActive = false;         ///< the current (or last) glide is the finish glide

  // Contacts, kills and fever mode.
  rk::Ref<rk::GameObject> killBounceVFX;  ///< hit effect template
  rk::Ref<rk::GameObject> bumpVFX;        ///< effect template of a ram that knocks nobody out
  rk::Ref<rk::GameObject> wreckVFX;       ///< effect template of a lost race, on the kart
  bool feverModeActive = false;

  // Engine sound.
  rk::Ref<rk::AudioSource> engineAudioSource;
  bool engineThrustersActive = false;  ///< the fever-mode thruster sound is playing
  rk::Ref<rk::AudioSource> engineThrusterAudioSource;
  rk::Ref<rk::GameObject> confetti;  ///< effect template cloned onto the kart when it lands

  void SetControllerActive(bool active) override;
  /// Starts a glide unless one runs: a short one off a fan, or the finish glide.
  void Glide(bool isFinish);
  void FinishJump() override { Glide(true); }
  /// The celebration when the player's kart lands.
  void FinishConfetti();
  /// Bound on the kart template to the body's contact relay: ground ends a glide, ground off
  /// the track ends the race.
  void OnTrackCollisionEnter(const rk::Collision& collision);
  /// Bound on the kart template to the body's contact relay: a hard sideways ram (or any but one
  /// from straight behind in fever mode) knocks the opponent out; a nudge into one ahead slows.
  void OnOpponentCollision(const rk::Collision& collision);
  /// Every `feverModeKillsRequired`-th kill starts fever mode; runs after each kill is counted.
  void FeverCheck();
  /// Back on the track after a death, at the nearest point between 2.5 % and 90 % of it.
  void Revive();

  /// The landing pad's multiplier read at the touchdown (1 off the pads); 0 before the landing.
  [[nodiscard]] float touchdownMultiplier() const { return touchdownMultiplier_; }
  /// Times a jump pad has launched the kart this race.
  [[nodiscard]] int jumpPadLaunches() const { return jumpPadLaunches_; }
  /// A jump pad's launch: a short glide, counted, unless the kart is out of the race or already
  /// in the air.
  void LaunchFromJumpPad();

  [[nodiscard]] static float WrapAngle(float angle);
  [[nodiscard]] static float UnwrapAngle(float angle);

  void JoinRoster(CartManager& roster) override;
  [[nodiscard]] bool presentsRace() const override { return true; }
  [[nodiscard]] bool IsPlayer() const override { return true; }
  [[nodiscard]] bool inFeverMode() const override { return feverModeActive; }
  void StartFeverMode() override;
  void EndFeverMode() override { feverModeActive = false; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void Visit(rk::FieldVisitor& v) override {
    CartController::Visit(v);
    v("t", t, "killBounceVFX", killBounceVFX, "bumpVFX", bumpVFX, "wreckVFX", wreckVFX,
      "engineAudioSource", engineAudioSource, "engineThrusterAudioSource", engineThrusterAudioSource,
      "confetti", confetti, "activeGlide_", activeGlide_, "slowDown_", slowDown_);
    PlayerDrivingValues::Visit(v);
    v.State("isGliding", isGliding);
    v.State("feverModeActive", feverModeActive);
  }

 protected:
  /// The race is lost: the camera freezes and the kart slows to a stop.
  void OnDead() override;
  /// The touchdown: the ground under the kart now decides the landing (the pad it came down on,
  /// or out of bounds), before the slide carries it on.
  void OnLandingStarted(CartManager* roster) override;
  /// The slide is over: pays out the flying coins by the pad read at the touchdown, or loses the
  /// race when the kart came down out of bounds.
  void OnLanded() override;

 private:
  /// Counts racing time without progress down the track; true once it reaches stallSeconds.
  [[nodiscard]] bool Stalled();
  double furthestPercent_ = 0.0;  ///< the farthest the kart has got down the track this race
  float stalledFor_ = 0.0f;        ///< racing time since it last got farther
  float crosswind_ = 0.0f;  ///< this race's wind on jump pads' glides, world units a second (signed)
  rk::Routine GlideRoutine(bool isFinish);
  /// Takes the landing pad (or the ground beyond the landing) under the kart.
  void ReadTouchdownGround();
  /// Lines the steering target up with where the kart is, and a held finger's drag with it.
  void ReanchorSteering();
  [[nodiscard]] float PointerX() const;
  /// A clone of an effect template at a contact, riding with the kart's visuals, played.
  void SpawnContactEffect(const rk::Ref<rk::GameObject>& effect, const rk::Collision& collision);
  /// The race is lost (a crash, or a landing out of bounds): smoke, a sad sound, a heavy haptic.
  void LoseFeedback();

  float dragStartPosition = 0.0f;
  float dragStartSteeringPosition = 0.0f;
  float targetSteeringPosition = 0.0f;
  float glidingDragStart = 0.0f;
  float glidingDragStartEulerY = 0.0f;
  float glidingTimeElapsed = 0.0f;
  float glidingCurrentKartVisualsEulerY = 0.0f;
  float currentEnginePitch = 0.0f;
  float defaultEngineThrusterVolume = 0.0f;
  rk::RoutineHandle activeGlide_;
  rk::RoutineHandle slowDown_;
  bool finishGlideStartRaised_ = false;  ///< the flying coins are laid out once a race
  float touchdownMultiplier_ = 0.0f;     ///< the pad under the kart at the touchdown
  bool touchdownOutOfBounds_ = false;    ///< the kart came down over the ground beyond the landing
  int jumpPadLaunches_ = 0;
};

}  // namespace game
