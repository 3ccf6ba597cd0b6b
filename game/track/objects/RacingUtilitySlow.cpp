/*
 * Lets obstacles react to karts through a BoostPad's OnTrigger list. Start finds the pad and
 * Listen keeps it with the subscription id; Remove needs both to unsubscribe before it destroys
 * the object. RacingUtilitySlow chooses its reaction by its type field, SingleEffectObstacle by
 * the subclass's Effect, and both ignore karts that fail IsPlayersKart. Puddle adds a handler of
 * its own that covers the other karts too and never removes the object.
 */
#include "game/track/objects/RacingUtilitySlow.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/racers/Cart.h"
#include "game/audio/AudioManager.h"
#include "game/racers/CartController.h"
#include "game/track/objects/BoostPad.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

void PlayIf(const rk::Ref<rk::ParticleSystem>& effect) {
  if (effect) effect->Play();
}

// Without an audio manager in the context the hit is simply silent.
void PlaySound(const rk::Component& by, const char* name) {
  if (AudioManager* audio = GameContext::Of(by).audioManager.Get()) audio->Play(name, -1.0f, -1.0f);
}

/// What breaking an obstacle shows on the kart that broke it, and sounds like.
struct Breaking {
  // A pointer to member, so one static entry serves every kart; Trigger resolves it with
  // cart.*breaking.effect.
  rk::Ref<rk::ParticleSystem> Cart::*effect;
  const char* sound;
};

// Barrel is the fallback, so Puddle or Cone would get the barrel's entry too; Trigger calls this
// for the three breakable types alone. The entries are static, which keeps the returned reference
// valid.
const Breaking& BreakingOf(RacingUtilitySlowType type) {
  static const Breaking crate{&Cart::crateDestructionVFX, "Wood"};
  static const Breaking barrier{&Cart::barrierDestructionVFX, "Wood"};
  static const Breaking barrel{&Cart::barrelDestructionVFX, "Explosion"};
  return type == RacingUtilitySlowType::Crate ? crate : type == RacingUtilitySlowType::Barrier ? barrier : barrel;
}

/// Takes the listener off its pad and removes the obstacle with everything under it.
void Remove(rk::Component& obstacle, rk::Ref<BoostPad>& pad, rk::CallbackId& subscription) {
  // The pad can belong to an ancestor that stays behind, so the listener comes off before its
  // object goes. The reference is null when Start found no pad.
  if (BoostPad* p = pad.Get()) p->OnTrigger.Remove(subscription);
  subscription = 0;
  obstacle.gameObject().engine().Destroy(obstacle.gameObject());
}

/// The nearest pad on the object or an ancestor.
BoostPad* PadInParent(rk::Component& c) { return c.gameObject().GetComponentInParent<BoostPad>(); }

// A template because &T::Trigger must name the listener's own class. With no pad the reference is
// null and the id stays 0, so no pad ever calls Trigger.
template <typename T>
void Listen(T& listener, BoostPad* pad, rk::Ref<BoostPad>& padRef, rk::CallbackId& subscription) {
  padRef = pad;
  if (pad) subscription = pad->OnTrigger.Bind(listener, &T::Trigger);
}

}  // namespace

bool IsPlayersKart(Cart& cart) {
  const CartController* controller = cart.cartController();
  return controller && controller->presentsRace();
}

void RacingUtilitySlow::Start() { Listen(*this, gameObject().GetComponent<BoostPad>(), pad_, subscription_); }

void RacingUtilitySlow::Trigger(Cart& cart) {
  if (!IsPlayersKart(cart)) return;
  switch (type) {
    case RacingUtilitySlowType::Puddle:
      for (const rk::Ref<rk::ParticleSystem>& e : cart.waterSplashVFX) PlayIf(e);
      PlaySound(*this, "Water");
      break;
    case RacingUtilitySlowType::Crate:
    case RacingUtilitySlowType::Barrier:
    case RacingUtilitySlowType::Barrel: {
      const Breaking& breaking = BreakingOf(type);
      PlayIf(cart.*breaking.effect);
      PlaySound(*this, breaking.sound);
      break;
    }
    case RacingUtilitySlowType::Cone:
      if (rk::ParticleSystem* cone = cart.coneDestructionVFX.Get()) {
        // front() needs an element, so an effect without bursts first gets a default one.
        if (cone->bursts.empty()) cone->bursts.push_back({});
        cone->bursts.front().cycles = utilityInstances;
        cone->Play();
      }
      PlaySound(*this, "Hit");
      break;
  }
  // The flag decides for every type: a Puddle of this class stays only when isDestructable is
  // false.
  if (isDestructable) Remove(*this, pad_, subscription_);
}

void Puddle::Start() {
  // A puddle that is also a puddle obstacle splashes the player's kart there, with its sound;
  // here it splashes everyone else, so the player's splash plays once.
  const RacingUtilitySlow* obstacle = gameObject().GetComponent<RacingUtilitySlow>();
  // Read once here and captured by value, so a later change of the obstacle's type does not reach
  // the handler.
  const bool obstacleSplashesPlayer = obstacle && obstacle->type == RacingUtilitySlowType::Puddle;
  if (BoostPad* pad = gameObject().GetComponent<BoostPad>())
    pad->OnTrigger.Add(*this, [obstacleSplashesPlayer](Cart& cart) {
      if (obstacleSplashesPlayer && IsPlayersKart(cart)) return;
      for (const rk::Ref<rk::ParticleSystem>& e : cart.waterSplashVFX) PlayIf(e);
    });
}

void SingleEffectObstacle::Start() {
  // The member padInParent() is the subclass's choice and the free PadInParent() does the search.
  Listen(*this, padInParent() ? PadInParent(*this) : gameObject().GetComponent<BoostPad>(), pad_, subscription_);
}

void SingleEffectObstacle::Trigger(Cart& cart) {
  if (!IsPlayersKart(cart)) return;
  // A kart lacking this effect still removes the obstacle.
  if (rk::ParticleSystem* effect = Effect(cart)) effect->Play();
  Remove(*this, pad_, subscription_);
}

rk::ParticleSystem* Crate::Effect(Cart& cart) const { return cart.crateDestructionVFX.Get(); }
rk::ParticleSystem* Barrier::Effect(Cart& cart) const { return cart.barrierDestructionVFX.Get(); }
rk::ParticleSystem* Barrel::Effect(Cart& cart) const { return cart.barrelDestructionVFX.Get(); }

}  // namespace game
