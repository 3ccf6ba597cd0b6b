#pragma once
// The player's kart controller. Steering, gliding, contacts and fever mode come with the
// racers; the kart body and the track following already use the state kept here.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CartController.h"

namespace game {

class PlayerCartController : public CartController {
  RK_COMPONENT(PlayerCartController)
 public:
  bool feverModeActive = false;
  bool engineThrustersActive = false;
  bool isGliding = false;
  rk::Ref<rk::AudioSource> thrusterSound;
  std::vector<rk::Ref<rk::ParticleSystem>> finishConfetti;

  /// The celebration when the player's kart lands.
  void FinishConfetti() {
    for (const auto& fx : finishConfetti)
      if (fx) fx->Play();
  }

  void Visit(rk::FieldVisitor& v) override {
    CartController::Visit(v);
    v(thrusterSound, finishConfetti);
  }
};

}  // namespace game
