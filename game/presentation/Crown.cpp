/*
 * Keeps a spinning crown over the leading kart and hands it on when the lead changes. SetTarget
 * starts a change by scheduling Assign for its midpoint and running ReassignScale beside it.
 * Assign switches the wearer and size, and LateUpdate follows whichever kart is the wearer at that
 * moment.
 */
#include "game/presentation/Crown.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/core/SuperInvoke.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

void Crown::Start() {
  transform().SetPosition(transform().position() + rk::Vec::Back * 100.0f);
  startScale_ = transform().localScale();
}

void Crown::LateUpdate() {
  // Until a first wearer is assigned, the crown stays where Start moved it.
  if (Cart* t = target_.Get(); t && t->cartBase) transform().SetPosition(t->cartBase->transform().position() + offset);
  transform().Rotate(rk::Vec::Up, rotationSpeed * gameObject().engine().time().deltaTime, rk::Space::World);
  // Like a name tag, the crown of an opponent nearer the camera than the player's kart is not
  // shown: by the lens it would fill the screen and cover the kart.
  if (!gameObject().engine().presenting()) return;
  const GameContext& game = GameContext::Of(*this);
  const rk::Camera* camera = game.camera.Get();
  const CartManager* roster = game.cartManager.Get();
  const Cart* you = roster && roster->playerCart ? roster->playerCart->cart.Get() : nullptr;
  // Shown by default: a missing camera or player kart hides nothing, and the player's own crown
  // skips the distance test.
  bool show = true;
  if (camera && you && you->rigidbody && target_.Get() != you) {
    const rk::Vec3 eye = camera->transform().position();
    show = rk::Distance(transform().position(), eye) >= rk::Distance(you->rigidbody->position(), eye);
  }
  // The child renderers are gathered only when the answer changes, not every frame.
  if (show == shown_) return;
  shown_ = show;
  std::vector<rk::MeshRenderer*> parts;
  gameObject().GetComponentsInChildren(parts, true);
  for (rk::MeshRenderer* r : parts) r->SetEnabled(show);
}

void Crown::SetTarget(Cart& target) {
  if (&target == target_.Get()) return;
  // The roster calls this every frame: one assignment and one animation per change of leader,
  // not one for every frame until the assignment lands.
  if (&target == pending_.Get()) return;
  pending_ = target;
  rk::Ref<Cart> leader(target);
  // A reference is captured rather than the kart itself, so a kart gone by then is skipped. With a
  // duration of 0.5 the switch comes after 0.25 seconds, halfway along the scale curve.
  SuperInvoke(*this, [this, leader] {
    if (Cart* c = leader.Get()) Assign(*c);
  }, reassignDuration * 0.5f);
  StartRoutine(ReassignScale());
}

void Crown::Assign(Cart& leader) {
  target_ = leader;
  // A newer change may already be pending, so only this leader's own entry is cleared.
  if (pending_.Get() == &leader) pending_ = rk::Ref<Cart>();
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (CartController* controller = leader.cartController(); controller && controller->IsPlayer()) {
    offset.y = playerHeightOffset;
    currentScaleMultiplier_ = playerScaleMultiplier;
    if (CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && roster->activeCarts.size() > 1)
      if (Cart* second = roster->activeCarts[1].Get())
        if (auto* opponent = rk::ComponentCast<OpponentCartController>(second->cartController())) opponent->PlayerCatchup(true);
    if (ui) ui->OnLeadChanged(true);
  } else {
    offset.y = defaultHeightOffset;
    currentScaleMultiplier_ = 1.0f;
    if (ui) ui->OnLeadChanged(false);
  }
}

rk::Routine Crown::ReassignScale() {
  const float duration = reassignDuration;
  float t = 0.0f;
  while (t < duration) {
    t += gameObject().engine().time().deltaTime;
    // The multiplier is read afresh each frame, so the new wearer's size shows as soon as Assign
    // sets it. It is 0 before the first assignment.
    transform().SetLocalScale(startScale_ * currentScaleMultiplier_ * reassignScale.Evaluate(t / duration));
    co_await rk::NextFrame{};
  }
  // The last step can overshoot the curve's end, so the resting size is set outright. A duration
  // of zero comes straight here without dividing.
  transform().SetLocalScale(startScale_ * currentScaleMultiplier_);
}

}  // namespace game
