#pragma once
// The race roster: spawns the karts and keeps the standings. The roster's race logic comes with
// the karts; what the rest of the game reads today is the player's finishing place and the
// kill list.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class CartManager : public rk::Component {
  RK_COMPONENT(CartManager)
 public:
  [[nodiscard]] static CartManager* Instance() { return instance_.Get(); }
  static inline rk::CallbackList<> OnOpponentKill;

  int playerFinishPlacing = 1;  ///< the player's place when the race ended; 1 until then
  int playerKills = 0;

  void Awake() override {
    if (!instance_) instance_ = this;
    OnOpponentKill.Clear();
  }

 private:
  static inline rk::Ref<CartManager> instance_;
};

}  // namespace game
