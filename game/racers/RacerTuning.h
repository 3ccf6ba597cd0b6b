#pragma once
// The authored values of the player's and the opponents' karts, from assets/racers.json: the kart
// body they share, the final jump, each controller's driving, and how the steering keys and the
// stick move the virtual finger.
#include <filesystem>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "game/audio/Sound.h"

namespace game {

/// The kart body and the final jump, the same for every kart.
struct KartBodyValues {
  float rotationSmoothing = 0.0f;
  rk::Curve boost;
  float boostStrength = 0.0f;
  float boostDuration = 0.0f;
  rk::Curve feverBoost;
  rk::Curve cartFlip;
  rk::Curve stunVelocity;
  float rocketImpactDuration = 0.0f;
  rk::Curve gliderToggleScale;
  float gliderToggleDuration = 0.0f;
  float gliderOpenDelay = 0.0f;
  // The final jump and the landing.
  rk::Curve glidingBoostVertical;
  float glidingBoostVerticalMultiplier = 0.0f;
  float flyingAcceleration = 0.0f;
  float glidingFinishGravity = 0.0f;
  float landingDuration = 0.0f;
};

struct PlayerValues {
  float acceleration = 0.0f;
  float startDistance = 0.0f;
  float steeringStrength = 0.0f;
  float steeringAmount = 0.0f;
  float steeringPositionClamp = 0.0f;
  float steeringTurnStrength = 0.0f;
  float glidingStrength = 0.0f;
  float glidingSmoothing = 0.0f;
  float glidingTilt = 0.0f;
  float glidingTurnStrength = 0.0f;
  rk::Curve glidingJumpAccelerationMultiplier;
  float glidingGravity = 0.0f;
  float glidingDefaultVelocity = 0.0f;
  rk::Curve glideJump;
  float glideJumpDuration = 0.0f;
  float glideJumpHeightMultiplier = 0.0f;
  float glidingFallingGravity = 0.0f;
  float killHorizontalSpeed = 0.0f;
  float stallSeconds = 0.0f;  ///< racing without moving on down the track this long puts the kart out
  int feverModeKillsRequired = 3;
  float feverModeDuration = 0.0f;
  float feverModeSpeedMltpl = 0.0f;
  float accelerationEnginePitchMultiplier = 0.0f;
  float accelerationEnginePitchOffset = 0.0f;
  float accelerationEnginePitchSmoothing = 0.0f;
};

struct OpponentValues {
  rk::Vec2 startAdvantage{0.0f};
  rk::Vec2 acceleration{0.0f};
  float steeringClamp = 0.0f;
  float steeringStrength = 0.0f;
  float steeringMultiplier = 0.0f;
  rk::Vec2 steeringVolatility{0.0f};
  float randomCatchupProbability = 0.0f;
  float catchupDelay = 0.0f;
  float catchupMaxTrackPercentRemaining = 0.0f;
  float catchupCheatJumpPlayerPercentOffset = 0.0f;
  float catchupAccelerationMultiplier = 0.0f;
  rk::Vec2 catchupLeadMaxLead{0.0f};
  rk::Vec3 proximitySize{0.0f};  ///< the box around the kart in which the player counts as near
  float killBounceStrength = 0.0f;
  rk::Vec3 killBounceDirection{0.0f};
  float killBounceDuration = 0.0f;
  rk::Vec3 killBounceVelocitySlopeStart{0.0f};
  rk::Vec3 killBounceVelocitySlopeEnd{0.0f};
};

/// One of the karts' particle effects.
struct EffectValues {
  rk::Vec4 color{1.0f};
  float rate = 0.0f;      ///< particles a second while playing
  float lifetime = 0.0f;
  float speed = 0.0f;
  float size = 0.0f;
  int burst = 0;          ///< particles at once when it starts
};

/// The karts' plain shapes and colours, before the kart looks dress them.
struct KartShapeValues {
  rk::Vec4 wheelColor{1.0f};
  rk::Vec4 gliderColor{1.0f};
  rk::Vec3 chassisSize{1.0f};
  float wheelRadius = 0.0f;
  float wheelWidth = 0.0f;
  float tagHeight = 0.0f;  ///< where the name tag hangs above the kart
  float gliderSpan = 0.0f;
};

struct RacerTuning {
  KartBodyValues body;
  PlayerValues player;
  OpponentValues opponent;
  rk::VirtualFingerSettings virtualFinger;
  KartShapeValues looks;
  EffectValues speedTrails, speedUp, speedBoost, smoke, fever, upgrade, waterSplash, debris, confetti, killBounce;
  std::vector<rk::Vec4> confettiColors;  ///< the paper colours, each thrown with its share of the burst
  EffectValues killBounceFlash;          ///< the bright pop at the centre of the ram's hit
  EffectValues bump;                     ///< the puff of a ram that knocks nobody out
  EffectValues wreck;                    ///< the smoke burst of a lost race
  Sound engineLoop;    ///< the player's engine, from the sound table's loops
  Sound thrusterLoop;  ///< the player's fever-mode thrusters

  /// Reads `file` and the two loops of `soundTable`; throws rk::DataError naming file and field.
  [[nodiscard]] static RacerTuning Load(const std::filesystem::path& file, const std::filesystem::path& soundTable);
};

}  // namespace game
