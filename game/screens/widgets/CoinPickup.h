#pragma once
// A coin on the interface canvas that bursts out from where it was spawned and flies into a
// counter, scaling along a curve, then destroys itself.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"

namespace game {

/// A coin's flight as the widget file authors it ("CoinPickup" widgets).
struct CoinFlight {
  float duration = 0.6f;  ///< flight seconds after the start delay
  rk::Curve velocity = rk::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  /// Scale factor over the flight; at least three keys, the third's time ends the spread.
  rk::Curve scale = rk::Curve({{0.0f, 1.0f}, {0.1f, 1.0f}, {0.3f, 1.0f}, {1.0f, 1.0f}});
  rk::Curve spreadVelocity = rk::Curve::Constant(0.2f);
  float spread = 0.1f;          ///< spread radius as a fraction of half the screen width
  float verticalOffset = 0.0f;  ///< added along z to the spawn position
  float delay = 0.0f;           ///< upper bound of the random wait before the flight
};

class CoinPickup : public rk::Component, public CoinFlight {
  RK_COMPONENT(CoinPickup)
 public:
  rk::Ref<rk::RectTransform> target;  ///< where the coin flies; read every frame

  void Start() override;
  /// The random wait, then the burst and the flight; destroys the coin at the end.
  rk::Routine GoToDestination();
  /// Seconds of the spread phase: the third key of `scale` (0 without one) times `duration`.
  [[nodiscard]] float SpreadSeconds() const;

  void Visit(rk::FieldVisitor& v) override { v("target", target); }
};

}  // namespace game
