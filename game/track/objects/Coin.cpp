/*
 * Handles the pickup of both coin kinds and hides or shrinks a flying coin near the camera. Both
 * pickups react only to the player's kart, reach the race state, interface and audio through
 * GameContext, and skip whichever of these is absent. A track coin destroys itself after paying,
 * while a flying coin disables its Collectible component. That enabled flag is the state shared
 * with FlyingCoinVisibility on the same object, which reads it in LateUpdate to hide a taken coin
 * and leave its sparkle alone.
 */
#include "game/track/objects/Coin.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/presentation/Haptic.h"
#include "game/presentation/camera/CameraController.h"
#include "game/audio/AudioManager.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

// Falls back to the screen origin without a camera, so a pickup still pays and reports to the
// interface.
rk::Vec2 ScreenPoint(const GameContext& game, const rk::Vec3& world) {
  const rk::Camera* camera = game.camera.Get();
  if (!camera) return rk::Vec2(0.0f);
  const rk::Vec3 p = camera->WorldToScreenPoint(world);
  return rk::Vec2(p.x, p.y);
}

}  // namespace

void Coin::Update() {
  // The spin only shows: with nothing drawn the look stands still.
  if (!gameObject().engine().presenting()) return;
  if (rk::GameObject* look = spinTarget.Get())
    look->transform().Rotate(rk::Vec3(0.0f, 1.0f, 0.0f), spinSpeed * gameObject().engine().time().deltaTime);
}

void Coin::OnTriggerEnter(rk::Collider& other) {
  if (collected_) return;
  rk::Transform* parent = other.transform().parent();
  if (!parent || !parent->gameObject().GetComponentInParent<PlayerCartController>()) return;
  // Stop colliding first: the kart's other colliders may enter in this same step.
  collected_ = true;
  std::vector<rk::Collider*> colliders;
  gameObject().GetComponents<rk::Collider>(colliders);
  for (rk::Collider* c : colliders) c->SetEnabled(false);

  if (GameState* state = GameContext::Of(*this).gameState.Get()) (void)state->AddCoins(2.0f, true);
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get())
    ui->CoinPickup(1.0f, ScreenPoint(GameContext::Of(*this), transform().position()));
  PlayHaptic(*this, rk::HapticKind::Selection);
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Coin", -1.0f, -1.0f);
  gameObject().engine().Destroy(gameObject());
}

void Collectible::OnCollectibleTriggered(rk::Collider& col) {
  if (!enabled()) return;
  rk::Transform* parent = col.transform().parent();
  if (!parent || !parent->gameObject().GetComponent<PlayerCartController>()) return;
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->AddToFlyingCoins(static_cast<float>(coinAmount));
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) {
    // The interface gets the position of the kart's body, not the coin's; if any link from the
    // roster to the body is missing, the point stays at the origin.
    rk::Vec2 p(0.0f);
    if (CartManager* roster = GameContext::Of(*this).cartManager.Get())
      if (PlayerCartController* player = roster->playerCart.Get())
        if (Cart* cart = player->cart.Get())
          if (rk::Rigidbody* body = cart->rigidbody.Get()) p = ScreenPoint(GameContext::Of(*this), body->position());
    ui->FlyingCoinPickup(5.0f, p);
  }
  if (rk::ParticleSystem* burst = triggerVFX.Get()) burst->Play();
  if (rk::ParticleSystem* idle = idleVFX.Get()) idle->Stop();
  // Marks the coin as taken: the check at the top now rejects further entries, and the object
  // itself stays so the burst can play.
  SetEnabled(false);
  if (CameraController* camera = GameContext::Of(*this).cameraController.Get()) (void)StartRoutine(camera->CameraBop());
  PlayHaptic(*this, rk::HapticKind::LightImpact);
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) {
    audio->Play("Coin", -1.0f, -1.0f);
    audio->Play("Coin", 0.1f, -1.0f);
    audio->Play("Coin", 0.2f, -1.0f);
  }
}

void FlyingCoinVisibility::LateUpdate() {
  const rk::Camera* camera = GameContext::Of(*this).camera.Get();
  if (!camera) return;
  // Full scales are captured once, before the first shrink, because later sizes are computed from
  // them. The raw pointers require the renderers' transforms to live as long as this component
  // uses them.
  if (shapes_.empty()) {
    std::vector<rk::MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    for (rk::MeshRenderer* r : renderers) shapes_.emplace_back(&r->transform(), r->transform().localScale());
  }
  const rk::Vec3 eye = camera->transform().position();
  Collectible* coin = gameObject().GetComponent<Collectible>();
  // Zero means no player kart was found, and then only hideDistance can hide an untaken coin.
  float kartDistance = 0.0f;
  if (const CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && roster->playerCart && roster->playerCart->cart)
    if (const rk::Rigidbody* body = roster->playerCart->cart->rigidbody.Get())
      kartDistance = glm::distance(body->gameObject().transform().position(), eye);
  const bool taken = coin && !coin->enabled();
  const float distance = glm::distance(transform().position(), eye);
  const bool show = Shows(taken, distance, kartDistance);
  // With hideDistance 6 and shrinkDistance 4, a coin at distance 8 gets size (8 - 6) / 4 = 0.5,
  // and from 10 on it stays at 1. With the kart at 9, that same coin at 8 is hidden instead and
  // keeps its last size.
  const float size = show ? SizeAt(distance) : size_;
  if (show && size != size_) {
    size_ = size;
    for (auto& [shape, full] : shapes_) shape->SetLocalScale(full * size);
  }
  // The sparkle plays only around a coin at its full size: it does not shrink with the coin and
  // would glow as a big blot by the lens (a taken coin has stopped its own and plays its burst).
  const bool sparkle = show && size_ >= 1.0f;
  if (sparkle != sparkling_ && !taken && coin) {
    sparkling_ = sparkle;
    if (rk::ParticleSystem* idle = coin->idleVFX.Get()) sparkle ? idle->Play() : idle->Stop();
  }
  // Renderers are looked up and switched only on a change of visibility, not in every frame.
  if (show == shown_) return;
  shown_ = show;
  for (auto& [shape, full] : shapes_)
    if (rk::MeshRenderer* r = shape->gameObject().GetComponent<rk::MeshRenderer>()) r->SetEnabled(show);
}

}  // namespace game
