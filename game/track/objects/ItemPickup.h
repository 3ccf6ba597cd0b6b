#pragma once
// An item box: a kart driving through it gets a random item; the box then hides for two seconds
// and comes back. Only the player's pickups show an icon, buzz and sound.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Sprite.h"

namespace rk {
class Collider;
class MeshRenderer;
class ParticleSystem;
}  // namespace rk

namespace game {

struct ItemInstace {
  rk::Ref<rk::GameObject> item;  ///< template of an Item
  rk::SpritePtr icon;            ///< shown by the interface when the player gets it
  void Visit(rk::FieldVisitor& v) { v("item", item); }
};

class ItemPickup : public rk::Component {
  RK_COMPONENT(ItemPickup)
 public:
  static constexpr float kRearmDelay = 2.0f;

  std::vector<ItemInstace> items;  ///< equally likely
  rk::Ref<rk::ParticleSystem> pickupParticles;
  rk::Ref<rk::ParticleSystem> defaultParticles;
  rk::Ref<rk::MeshRenderer> meshRenderer;  ///< the box; its first child is shown and hidden with it

  void OnTriggerEnter(rk::Collider& other) override;
  /// Arms (true) or empties (false) the box.
  void ToggleActive(bool active);
  [[nodiscard]] bool empty() const { return didTrigger; }

  void Visit(rk::FieldVisitor& v) override {
    v("items", items, "pickupParticles", pickupParticles, "defaultParticles", defaultParticles,
      "meshRenderer", meshRenderer);
  }

 private:
  bool didTrigger = false;
};

}  // namespace game
