#pragma once
// The one live instance of a scene-wide component (the roster, the game state, the camera, ...),
// kept in its slot of the game's context:
//
//   class CartManager : public rk::Component, public SceneSingleton<CartManager> {
//     void Awake() override { ClaimInstance(GameContext::Of(*this).cartManager); }
//   };
//
// The first one created while no live one exists becomes the instance; the slot reads as null once
// that one is destroyed, so the next scene's copy takes over.
#include "engine/core/Object.h"

namespace game {

template <typename T>
class SceneSingleton {
 protected:
  /// Becomes the instance when no live one exists; call at creation. True when it did.
  bool ClaimInstance(rk::Ref<T>& slot) {
    if (slot) return slot.Get() == static_cast<T*>(this);
    slot = static_cast<T*>(this);
    return true;
  }
};

}  // namespace game
