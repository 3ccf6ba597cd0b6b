#pragma once
// The one live instance of a scene-wide component (the roster, the game state, the camera, ...):
//
//   class CartManager : public rk::Component, public SceneSingleton<CartManager> {
//     void Awake() override { ClaimInstance(); }
//   };
//
// The first one created while no live one exists becomes the instance; it reads as null once that
// one is destroyed, so the next scene's copy takes over.
#include "engine/core/Object.h"

namespace game {

template <typename T>
class SceneSingleton {
 public:
  [[nodiscard]] static T* Instance() { return instance_.Get(); }

 protected:
  /// Becomes the instance when no live one exists; call at creation. True when it did.
  bool ClaimInstance() {
    if (instance_) return instance_.Get() == static_cast<T*>(this);
    instance_ = static_cast<T*>(this);
    return true;
  }

 private:
  static inline rk::Ref<T> instance_;
};

}  // namespace game
