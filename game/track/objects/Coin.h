#pragma once
// The two coins the player picks up: a track coin pays straight into the balance; a flying coin
// of the finish arc pays into the race's flying-coin pool, which the landing pad multiplies.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/core/Object.h"

namespace rk {
class Collider;
class ParticleSystem;
class Transform;
}  // namespace rk

namespace game {

class Coin : public rk::Component {
  RK_COMPONENT(Coin)
 public:
  float spinSpeed = 180.0f;  ///< degrees per second
  /// What spins: the coin's look, never its trigger (which stays still, costing the physics
  /// nothing while no kart comes by).
  rk::Ref<rk::GameObject> spinTarget;

  void Visit(rk::FieldVisitor& v) override { v("spinTarget", spinTarget); }
  void Update() override;
  /// The player's kart (found on the collider's parent or an ancestor) collects it, once: the
  /// coin stops colliding before it pays, since a kart has several colliders.
  void OnTriggerEnter(rk::Collider& other) override;
  [[nodiscard]] bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

class Collectible : public rk::Component {
  RK_COMPONENT(Collectible)
 public:
  rk::Ref<rk::ParticleSystem> idleVFX;     ///< plays while the coin waits
  rk::Ref<rk::ParticleSystem> triggerVFX;  ///< plays on pickup
  int coinAmount = 10;                     ///< before the coin upgrade's factor

  /// Bound to the trigger relay of the flying coin. A disabled collectible (one already taken)
  /// ignores it.
  void OnCollectibleTriggered(rk::Collider& col);
  void Visit(rk::FieldVisitor& v) override { v("idleVFX", idleVFX, "triggerVFX", triggerVFX); }
};

/// Keeps a flying coin from filling the screen or hiding the kart: it shrinks as it nears the
/// camera, from its full size `shrinkDistance` beyond `hideDistance` down to nothing there, and
/// its shapes and its sparkle go once it is taken, and while it is nearer the camera than
/// `hideDistance` or than the player's kart (passed by, on its way to the lens); its sparkle only
/// plays while it is at its full size.
class FlyingCoinVisibility : public rk::Component {
  RK_COMPONENT(FlyingCoinVisibility)
 public:
  float hideDistance = 6.0f;    ///< world units from the camera
  float shrinkDistance = 0.0f;  ///< world units beyond hideDistance over which it shrinks

  /// Whether a coin at `coinDistance` from the camera shows, with the player's kart at `kartDistance`.
  [[nodiscard]] bool Shows(bool taken, float coinDistance, float kartDistance) const {
    return !taken && coinDistance >= hideDistance && coinDistance >= kartDistance;
  }
  /// The share of its full size a shown coin at `coinDistance` from the camera is drawn at.
  [[nodiscard]] float SizeAt(float coinDistance) const {
    if (shrinkDistance <= 0.0f) return 1.0f;
    const float s = (coinDistance - hideDistance) / shrinkDistance;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
  }
  void LateUpdate() override;

 private:
  bool shown_ = true;
  bool sparkling_ = true;
  float size_ = 1.0f;
  std::vector<std::pair<rk::Transform*, rk::Vec3>> shapes_;  ///< each shape with its full local scale
};

}  // namespace game
