#pragma once
// The player's kart controller: the race is presented around its kart, its death and landing end
// the race, and fever mode is its own.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CartController.h"

namespace game {

class PlayerCartController : public CartController {
  RK_COMPONENT(PlayerCartController)
 public:
  rk::Ref<rk::GameObject> t;  ///< the track frame: on the kart's projection, facing along the track
  float startDistance = 0.0f;
  float steeringPercentSigned = 0.0f;
  float currentSteeringVelocity = 0.0f;
  rk::Vec3 cartRelativeTrackPosition{0.0f};
  bool feverModeActive = false;
  bool engineThrustersActive = false;
  bool isGliding = false;
  float currentGlidingSteering = 0.0f;
  float glidingGravity = 0.0f;
  bool endGlideActive = false;
  rk::Ref<rk::AudioSource> thrusterSound;
  std::vector<rk::Ref<rk::ParticleSystem>> finishConfetti;

  /// The celebration when the player's kart lands.
  void FinishConfetti() {
    for (const auto& fx : finishConfetti)
      if (fx) fx->Play();
  }

  void JoinRoster(CartManager& roster) override;
  [[nodiscard]] bool presentsRace() const override { return true; }
  [[nodiscard]] bool inFeverMode() const override { return feverModeActive; }
  void StartFeverMode() override;
  void EndFeverMode() override { feverModeActive = false; }

  void Visit(rk::FieldVisitor& v) override {
    CartController::Visit(v);
    v(t, thrusterSound, finishConfetti);
  }

 protected:
  /// The race is lost: the camera freezes and the kart slows to a stop.
  void OnDead() override;
  void OnLandingStarted(CartManager* roster) override;
  /// Reads the landing pad under the kart and pays out the flying coins, or loses the race when
  /// the kart came down out of bounds.
  void OnLanded() override;
};

}  // namespace game
