#include "game/presentation/Crown.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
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
  if (Cart* t = target_.Get(); t && t->cartBase) transform().SetPosition(t->cartBase->transform().position() + offset);
  transform().Rotate(rk::Vec::Up, rotationSpeed * gameObject().engine().time().deltaTime, rk::Space::World);
}

void Crown::SetTarget(Cart& target) {
  if (&target == target_.Get()) return;
  // The roster calls this every frame: one assignment and one animation per change of leader,
  // not one for every frame until the assignment lands.
  if (&target == pending_.Get()) return;
  pending_ = target;
  rk::Ref<Cart> leader(target);
  SuperInvoke(*this, [this, leader] {
    if (Cart* c = leader.Get()) Assign(*c);
  }, reassignDuration * 0.5f);
  StartRoutine(ReassignScale());
}

void Crown::Assign(Cart& leader) {
  target_ = leader;
  if (pending_.Get() == &leader) pending_ = rk::Ref<Cart>();
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (dynamic_cast<PlayerCartController*>(leader.cartController())) {
    offset.y = playerHeightOffset;
    currentScaleMultiplier_ = playerScaleMultiplier;
    if (CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && roster->activeCarts.size() > 1)
      if (Cart* second = roster->activeCarts[1].Get())
        if (auto* opponent = dynamic_cast<OpponentCartController*>(second->cartController())) opponent->PlayerCatchup(true);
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
    transform().SetLocalScale(startScale_ * currentScaleMultiplier_ * reassignScale.Evaluate(t / duration));
    co_await rk::NextFrame{};
  }
  transform().SetLocalScale(startScale_ * currentScaleMultiplier_);
}

}  // namespace game
