/*
 * Gives an entering kart a randomly chosen item and keeps the box empty until it rearms.
 * OnTriggerEnter clones the item's template, binds the clone to the kart's controller, hides the
 * box and schedules ToggleActive(true) after kRearmDelay. didTrigger spans the whole cycle and
 * blocks entries until then.
 */
#include "game/track/objects/ItemPickup.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/presentation/Haptic.h"
#include "game/core/SuperInvoke.h"
#include "game/audio/AudioManager.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/track/objects/Item.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

void ShowBoxVisual(rk::MeshRenderer* box, bool shown) {
  if (!box) return;
  box->SetEnabled(shown);
  rk::Transform& t = box->transform();
  // The first child is a separate object, so disabling the box's renderer alone would not hide it.
  if (t.childCount() > 0) t.GetChild(0).gameObject().SetActive(shown);
}

}  // namespace

void ItemPickup::OnTriggerEnter(rk::Collider& other) {
  if (didTrigger) return;
  rk::Transform* parent = other.transform().parent();
  // Looks only at the direct parent of the collider, not further up its ancestors, so the
  // controller must sit exactly there.
  CartController* controller = parent ? parent->gameObject().GetComponent<CartController>() : nullptr;
  // A knocked-out or dead kart has stopped racing: it takes nothing and leaves the box armed.
  if (!controller || !controller->isActive || items.empty()) return;
  rk::Engine& engine = gameObject().engine();
  const int pick = engine.random().Range(0, static_cast<int>(items.size()));
  const ItemInstace& entry = items[static_cast<std::size_t>(pick)];
  if (const rk::GameObject* original = entry.item.Get()) {
    rk::GameObject& clone = engine.Instantiate(*original);
    // The item reads effector in its Start, so it has to be set here, right after cloning.
    if (Item* item = clone.GetComponent<Item>()) item->effector = controller;
  }
  ShowBoxVisual(meshRenderer.Get(), false);
  if (rk::ParticleSystem* idle = defaultParticles.Get()) idle->Stop();
  if (controller && controller->presentsRace()) {
    if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) ui->PowerupPickup(entry.icon);
    PlayHaptic(*this, rk::HapticKind::MediumImpact);
    if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Item", -1.0f, -1.0f);
  }
  if (rk::ParticleSystem* burst = pickupParticles.Get()) burst->Play();
  didTrigger = true;
  (void)SuperInvoke(*this, [this] { ToggleActive(true); }, kRearmDelay);
}

void ItemPickup::ToggleActive(bool active) {
  // The flag is the inverse of active: ToggleActive(true) sets it to false, which lets the next
  // kart in.
  didTrigger = !active;
  ShowBoxVisual(meshRenderer.Get(), active);
  if (rk::ParticleSystem* idle = defaultParticles.Get()) {
    if (active) idle->Play();
    else idle->Stop();
  }
}

}  // namespace game
