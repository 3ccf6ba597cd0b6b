/*
 * Handles the player's side of the roster, fever mode and the end of the race. Death and landing
 * both lead to the EndGame state; a landing first looks for what lies under the kart, then pays
 * the flying coins and marks success. Camera, audio, UI and game state are singletons, and a step
 * is skipped when its singleton is absent.
 */
#include "game/racers/PlayerCartController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/Cart.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"
#include "game/presentation/CameraController.h"
#include "game/progression/AudioManager.h"
#include "game/track/LandingPad.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

void PlayerCartController::JoinRoster(CartManager& roster) { roster.playerCart = this; }

void PlayerCartController::StartFeverMode() {
  feverModeActive = true;
  engineThrustersActive = true;
  if (thrusterSound) thrusterSound->Play();
}

void PlayerCartController::OnDead() {
  isGliding = false;
  if (CameraController* cam = CameraController::Instance()) cam->SetPlayerDead(true);
  GameState::SetGameState(EGameState::EndGame);
  StartRoutine(SlowDownRoutine());
}

void PlayerCartController::OnLandingStarted(CartManager* roster) {
  isGliding = false;
  if (roster) roster->playerFinishPlacing = roster->finishedActors;
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("Drift", -1.0f, -1.0f);
}

void PlayerCartController::OnLanded() {
  if (!cart || !cart->rigidbody) return;
  rk::Engine& engine = gameObject().engine();
  // Starting 50 units up keeps the pad below the origin even when the kart already touches it or
  // has sunk in a little.
  const rk::Vec3 origin = cart->rigidbody->position() + rk::Vec3(0.0f, 50.0f, 0.0f);
  float multiplier = 1.0f;
  rk::RaycastHit hit;
  if (rk::Physics::Raycast(origin, rk::Vec::Down, rk::Physics::kInfinity, hit, engine.layers().GetMask({"LandingPad"}))) {
    rk::GameObject* pad = hit.gameObject();
    if (pad && pad->CompareTag("LandingPad"))
      if (const LandingPad* lp = pad->GetComponent<LandingPad>()) multiplier = lp->multiplier;
  } else {
    // Karts are masked out because a ray from above would meet this kart first. Ground that is not
    // tagged OutOfBounds still counts as a landing, at multiplier 1.
    rk::LayerMask everyButKarts = rk::kAllLayers & ~engine.layers().GetMask({"Cart"});
    if (rk::Physics::Raycast(origin, rk::Vec::Down, rk::Physics::kInfinity, hit, everyButKarts) && hit.gameObject() &&
        hit.gameObject()->CompareTag("OutOfBounds")) {
      GameState::SetGameState(EGameState::EndGame);
      return;
    }
  }
  FinishConfetti();
  if (GameState* state = GameState::Instance()) {
    state->ApplyFlyingCoinsMultiplier(multiplier);
    state->ApplyFlyingCoins();
  }
  if (UserInterfaceController* ui = UserInterfaceController::Instance()) {
    rk::Vec3 screen{0.0f};
    if (rk::Camera* cam = CameraController::camera.Get())
      screen = cam->WorldToScreenPoint(cart->rigidbody->position() + rk::Vec3(0.0f, 1.5f, 0.0f));
    // The cast drops the fraction and the clamp caps the count: multiplier 2.5 gives 7, and 20
    // gives 50.
    ui->LandingReward(screen, static_cast<int>(rk::Clamp(multiplier * 3.0f, 0.0f, 50.0f)), multiplier);
  }
  // Set before the state changes, so whatever reacts to EndGame already sees the success.
  if (GameState* state = GameState::Instance()) state->postGameSuccess = true;
  GameState::SetGameState(EGameState::EndGame);
}

}  // namespace game
