#pragma once
// A race fixture with the real interface: the game's assets loaded and the controller built
// from the authored screens on a 720 x 1280 screen, one frame in.
#include "game/app/GameAssets.h"
#include "game/screens/UserInterfaceController.h"
#include "tests/game/KartFixture.h"

namespace game::test {

/// The interface controller, building its real screens from the game's assets (loaded first if
/// no test has loaded them yet).
inline UserInterfaceController& AddInterface(rk::Engine& engine) {
  if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
  return engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();
}

class InterfaceFixture : public KartFixture {
 protected:
  void SetUp() override {
    KartFixture::SetUp();
    ui = &AddInterface(engine);
    engine.screen() = {720, 1280};
    Frames(1);
  }

  UserInterfaceController* ui = nullptr;
};

}  // namespace game::test
