#pragma once
// The spinning crown over the kart in first place. When the lead changes it plays a scale
// animation along an authored curve and moves to the new leader halfway through it, tells the
// interface whether the player now leads and, when the player takes the lead, asks the kart in
// second place to catch up.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/race/LeaderCrown.h"

namespace game {

class Cart;

/// How the crown sits on its wearer, spins and moves between leaders: authored in
/// assets/presentation.json ("crown") and held by the crown.
struct CrownMotion {
  rk::Vec3 offset{0.0f};  ///< from the wearer's chassis; y is replaced at each assignment
  float defaultHeightOffset = 2.0f;
  float playerHeightOffset = 2.0f;
  float playerScaleMultiplier = 1.0f;
  float rotationSpeed = 90.0f;  ///< degrees per second about the world vertical
  float reassignDuration = 0.5f;
  rk::Curve reassignScale = rk::Curve::Constant(1.0f);  ///< scale factor over the change, at 0..1
};

class Crown : public rk::Component, public LeaderCrown, public CrownMotion {
  RK_COMPONENT(Crown)
 public:
  /// Called by the roster every frame of the race with the kart in first place.
  void SetTarget(Cart& target) override;

  [[nodiscard]] Cart* target() const { return target_.Get(); }
  [[nodiscard]] float currentScaleMultiplier() const { return currentScaleMultiplier_; }
  [[nodiscard]] const rk::Vec3& startScale() const { return startScale_; }

  void Start() override;
  void LateUpdate() override;
  void Visit(rk::FieldVisitor& v) override { v("target_", target_, "pending_", pending_); }

 private:
  void Assign(Cart& leader);
  rk::Routine ReassignScale();

  rk::Ref<Cart> target_;
  rk::Ref<Cart> pending_;  ///< the leader an assignment is already on its way to
  rk::Vec3 startScale_{1.0f};
  float currentScaleMultiplier_ = 0.0f;
  bool shown_ = true;  ///< hidden while nearer the camera than the player's kart
};

}  // namespace game
