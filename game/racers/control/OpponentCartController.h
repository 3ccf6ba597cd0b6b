#pragma once
// An opponent's kart controller: it drives a lane that wanders with noise around a lane of its
// own, makes room when it passes the player during a catch-up, may jump up behind the player and
// race past it when offered a catch-up, and at the finish jumps and glides to a point of the
// landing circle. A landed opponent is marked as finished.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/race/Difficulty.h"
#include "game/racers/CartController.h"

namespace rk {
class Collider;
}

namespace game {

class PlayerCartController;

/// The opponents' authored driving, catch-up and knock-out values, declared and described once:
/// read from assets/racers.json ("opponent") and held by every opponent's controller.
struct OpponentDrivingValues {
  rk::Vec2 startAdvantage{0.0f};  ///< range of track percents the kart starts at
  rk::Vec2 acceleration{20.0f};   ///< range the kart's forward speed is drawn from
  float steeringClamp = 1.0f;     ///< largest lane offset either side of the centre line
  float steeringStrength = 1.0f;  ///< lateral speed per unit of lateral error
  float steeringMultiplier = 0.0f;  ///< lane wander in world units per unit of noise deviation
  rk::Vec2 steeringVolatility{0.0f};  ///< range the noise's time rate is drawn from
  float randomCatchupProbability = 0.0f;
  float catchupDelay = 0.0f;  ///< forced catch-ups wait this long behind the player; random ones a quarter
  float catchupMaxTrackPercentRemaining = 1.0f;  ///< no catch-up starts past this percent
  float catchupCheatJumpPlayerPercentOffset = 0.0f;  ///< how far behind the player a catch-up puts the kart
  float catchupAccelerationMultiplier = 1.0f;  ///< catch-up speed as a multiple of the player's
  rk::Vec2 catchupLeadMaxLead{0.0f};  ///< range of the lead, world units, that ends the speed-up
  // The knock-out bounce; vectors are in the frame of the kart's track sample.
  float killBounceStrength = 1.0f;           ///< scale of the sideways and vertical throw
  rk::Vec3 killBounceDirection{1.0f, 0.0f, 0.0f};  ///< throw direction for a hit from the left; x mirrors
  float killBounceDuration = 1.0f;
  rk::Vec3 killBounceVelocitySlopeStart{0.0f};  ///< x, y times the strength, z times the kart's speed
  rk::Vec3 killBounceVelocitySlopeEnd{0.0f};

  void Visit(rk::FieldVisitor& v) {
    v.Span("startAdvantage", startAdvantage, {0.0f, 1.0f});
    v.Span("acceleration", acceleration, {0.01f, 1000.0f});
    v.Field("steeringClamp", steeringClamp, {0.0f, 1000.0f});
    v.Field("steeringStrength", steeringStrength, {0.0f, 1000.0f});
    v.Field("steeringMultiplier", steeringMultiplier, {0.0f, 1000.0f});
    v.Span("steeringVolatility", steeringVolatility, {0.0f, 1000.0f});
    v.Field("randomCatchupProbability", randomCatchupProbability, {0.0f, 1.0f});
    v.Field("catchupDelay", catchupDelay, {0.0f, 60.0f});
    v.Field("catchupMaxTrackPercentRemaining", catchupMaxTrackPercentRemaining, {0.0f, 1.0f});
    v.Field("catchupCheatJumpPlayerPercentOffset", catchupCheatJumpPlayerPercentOffset, {0.0f, 1.0f});
    v.Field("catchupAccelerationMultiplier", catchupAccelerationMultiplier, {0.0f, 100.0f});
    v.Span("catchupLeadMaxLead", catchupLeadMaxLead, {0.0f, 100000.0f});
    v.Field("killBounceStrength", killBounceStrength, {0.0f, 1000.0f});
    v.Field("killBounceDirection", killBounceDirection, {-1000.0f, 1000.0f});
    v.Field("killBounceDuration", killBounceDuration, {0.01f, 60.0f});
    v.Field("killBounceVelocitySlopeStart", killBounceVelocitySlopeStart, {-100.0f, 100.0f});
    v.Field("killBounceVelocitySlopeEnd", killBounceVelocitySlopeEnd, {-100.0f, 100.0f});
  }
};

class OpponentCartController : public CartController, public OpponentDrivingValues {
  RK_COMPONENT(OpponentCartController)
 public:
  /// The start range the kart was made with, before the roster scales it for a slow field.
  [[nodiscard]] const rk::Vec2& authoredStartAdvantage() const { return authoredStartAdvantage_; }
  rk::Vec3 glidingTarget{0.0f};  ///< landing point, chosen when the glide starts its descent
  bool finished = false;         ///< landed after the final glide
  /// The curves over the saved level the kart takes its pace, aggression and catch-up from when
  /// it joins a race; none keeps the values above as they stand.
  std::shared_ptr<const DifficultyTuning> difficulty;

  /// Starts the glide of the final jump (once a race).
  void Glide();
  void FinishJump() override { Glide(); }
  /// Offers a catch-up; a forced one starts whenever the kart is not too far down the track.
  void PlayerCatchup(bool forceCatchup);
  /// Bound to the proximity trigger's relay.
  void OnPlayerTriggerEnter(rk::Collider& other);
  void OnPlayerTriggerExit(rk::Collider& other);
  /// Knocks the kart out, thrown to the side given by the sign of `direction` (0 counts as
  /// positive), and counts the kill. Only a kart still racing can be knocked out, once.
  void KillBounce(float direction);

  [[nodiscard]] bool catchingUp() const { return isCatchingUp; }
  [[nodiscard]] bool nearPlayer() const { return isNearPlayer; }
  [[nodiscard]] bool gliding() const { return isGliding; }
  [[nodiscard]] float ownLane() const { return horizontalStartPositionSeed; }
  [[nodiscard]] bool randomCatchupArmed() const { return !randomCatchupTriggered; }
  [[nodiscard]] bool knockedOut() const { return knockedOut_; }
  [[nodiscard]] float aggression() const { return aggression_; }
  /// Racing: released, neither knocked out nor landed.
  [[nodiscard]] bool racing() const { return isActive && !knockedOut_ && !finished; }

  void JoinRoster(CartManager& roster) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Visit(rk::FieldVisitor& v) override {
    CartController::Visit(v);
    v("activePlayerCatchup", activePlayerCatchup, "activeGlide_", activeGlide_, "killBounce_", killBounce_);
    OpponentDrivingValues::Visit(v);
    v.State("finished", finished);
  }

 protected:
  void OnLanded() override { finished = true; }

 private:
  void OnGameStart();
  [[nodiscard]] PlayerCartController* Player() const;
  rk::Routine CatchupRoutine(bool force);
  rk::Routine GlideRoutine();
  rk::Routine KillBounceRoutine(float sign, rk::Vec3 dir);

  float activeSteeringVolatility = 0.0f;
  float steeringSeed = 0.0f;
  float horizontalStartPositionSeed = 0.0f;
  bool isGliding = false;
  bool glideBoostActive = false;
  bool randomCatchupTriggered = false;
  bool isCatchingUp = false;
  rk::RoutineHandle activePlayerCatchup;
  bool isNearPlayer = false;
  rk::RoutineHandle activeGlide_;
  bool knockedOut_ = false;
  float aggression_ = 0.0f;  ///< this race's pull into the player's lane, from the difficulty
  rk::Vec2 authoredStartAdvantage_{0.0f};
  rk::RoutineHandle killBounce_;
};

}  // namespace game
