#pragma once
// The obstacles that listen to their slowing pad. When the player's kart hits one, the kart plays
// the obstacle's destruction effect and the obstacle goes; opponents are slowed by the pad and
// leave it standing. A puddle splashes every kart and stays.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class BoostPad;
class Cart;
}  // namespace game
namespace rk {
class ParticleSystem;
}  // namespace rk
namespace game {

enum class RacingUtilitySlowType { Puddle = 0, Crate = 1, Barrier = 2, Barrel = 3, Cone = 4 };

/// Whether the race is presented around this kart (the player's); false for opponents and bare karts.
[[nodiscard]] bool IsPlayersKart(Cart& cart);

class RacingUtilitySlow : public rk::Component {
  RK_COMPONENT(RacingUtilitySlow)
 public:
  RacingUtilitySlowType type = RacingUtilitySlowType::Puddle;
  bool isDestructable = true;
  int utilityInstances = 1;  ///< bursts of the cone effect

  void Trigger(Cart& cart);

  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("pad_", pad_); }

 private:
  rk::Ref<BoostPad> pad_;
  rk::CallbackId subscription_ = 0;
};

/// Splashes every kart that drives through the pad on its own object.
class Puddle : public rk::Component {
  RK_COMPONENT(Puddle)
 public:
  void Start() override;
};

/// The three single-effect obstacles: the player's kart plays the effect and the obstacle goes.
/// A crate listens to the pad on its own object, a barrier and a barrel to the nearest pad on
/// their object or an ancestor.
class SingleEffectObstacle : public rk::Component {
 public:
  void Trigger(Cart& cart);
  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("pad_", pad_); }

 protected:
  /// The kart's effect for this obstacle.
  [[nodiscard]] virtual rk::ParticleSystem* Effect(Cart& cart) const = 0;
  /// Whether the pad may sit on an ancestor rather than on this object.
  [[nodiscard]] virtual bool padInParent() const { return true; }

 private:
  rk::Ref<BoostPad> pad_;
  rk::CallbackId subscription_ = 0;
};

class Crate : public SingleEffectObstacle {
  RK_COMPONENT(Crate)
 protected:
  [[nodiscard]] rk::ParticleSystem* Effect(Cart& cart) const override;
  [[nodiscard]] bool padInParent() const override { return false; }
};

class Barrier : public SingleEffectObstacle {
  RK_COMPONENT(Barrier)
 protected:
  [[nodiscard]] rk::ParticleSystem* Effect(Cart& cart) const override;
};

class Barrel : public SingleEffectObstacle {
  RK_COMPONENT(Barrel)
 protected:
  [[nodiscard]] rk::ParticleSystem* Effect(Cart& cart) const override;
};

}  // namespace game
