#pragma once
// What the player's and the opponents' controllers share: the link to the kart body and the
// track, the projection onto the track every physics step, the progress over the whole course,
// the hand-over to the glide at the finish jump, and the end of a kart's race.
#include <cstdint>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/spline/SplineSample.h"

namespace rk {
class Spline;
class SplinePath;
struct Collision;
}  // namespace rk

namespace game {

class Cart;
class CartManager;

/// The final jump and the landing, the same for every kart: read from assets/racers.json
/// ("body") and held by every kart controller.
struct FinishJumpTuning {
  rk::Curve glidingBoostVertical;
  float glidingBoostVerticalMultiplier = 1.0f;
  float flyingAcceleration = 20.0f;
  float glidingFinishGravity = 9.81f;
  float landingDuration = 1.0f;

  void Visit(rk::FieldVisitor& v) {
    v.Field("glidingBoostVertical", glidingBoostVertical);
    v.Field("glidingBoostVerticalMultiplier", glidingBoostVerticalMultiplier, {0.01f, 1000.0f});
    v.Field("flyingAcceleration", flyingAcceleration, {0.01f, 1000.0f});
    v.Field("glidingFinishGravity", glidingFinishGravity, {0.0f, 1000.0f});
    v.Field("landingDuration", landingDuration, {0.01f, 60.0f});
  }
};

class CartController : public rk::Component, public FinishJumpTuning {
 public:
  bool isActive = false;
  rk::Ref<Cart> cart;
  rk::SplineSample activeSplineSample;  ///< the kart's projection onto the track, every physics step
  float trackProgress = 0.0f;           ///< fraction of the course; after landing, the finishing rank value
  /// Raised once per race when the jump phase of the final jump ends.
  rk::CallbackList<float> OnFinishGlideStart;

  virtual void SetControllerActive(bool active);

  // Where the player's and the opponents' controllers differ.
  /// The kart has passed the finish jump; each controller starts its own glide.
  virtual void FinishJump() {}
  /// Takes the controller's place in the roster.
  virtual void JoinRoster(CartManager&) {}
  /// The kart the race is presented around: haptics, camera field of view, sounds and skid marks
  /// follow its boosts and glides.
  [[nodiscard]] virtual bool presentsRace() const { return false; }
  /// The player's own kart: its tag reads as the player's, and a crown on it sits higher.
  [[nodiscard]] virtual bool IsPlayer() const { return false; }
  /// In fever mode slow-downs are shrugged off.
  [[nodiscard]] virtual bool inFeverMode() const { return false; }
  virtual void StartFeverMode() {}
  virtual void EndFeverMode() {}

  /// The landing handler, bound on the kart template to the kart's contact relay.
  void OnLandingCollisionEnter(const rk::Collision& collision);
  /// Ends the kart's race as dead: it coasts, and for the player the race is lost.
  void SetControllerDead();
  [[nodiscard]] bool landed() const { return landingStarted_; }
  [[nodiscard]] rk::SplinePath* spline() const;
  /// Follows another track than the level's (test tracks, tools).
  void SetTrackSpline(rk::SplinePath* spline);

  void Awake() override;
  void FixedUpdate() override;
  void Visit(rk::FieldVisitor& v) override;

 protected:
  /// The kart has stopped racing as dead.
  virtual void OnDead() {}
  /// The landing has begun; the finishing rank is set.
  virtual void OnLandingStarted(CartManager*) {}
  /// The landing has brought the kart to a stop.
  virtual void OnLanded() {}
  /// Moves every collider of the kart off the karts' layer and turns its triggers off: a kart
  /// knocked out or landed is out of everyone's way.
  void ParkOutOfTheWay();
  /// Brings the kart to a stop over two seconds and leaves it kinematic.
  rk::Routine SlowDownRoutine();

  rk::Ref<rk::SplinePath> trackSpline;

 private:
  rk::Routine LandingRoutine();
  rk::RoutineHandle landingCoroutine;
  bool landingStarted_ = false;  ///< set when the landing starts and never cleared: one landing a race
  /// Where activeSplineSample was projected from, on which curve and build of it: a kart standing
  /// still (on the grid, parked) keeps its sample instead of searching the track again.
  bool projected_ = false;
  rk::Vec3 projectedAt_{0.0f};
  const rk::Spline* projectedOn_ = nullptr;
  std::uint64_t projectedVersion_ = 0;
};

}  // namespace game
