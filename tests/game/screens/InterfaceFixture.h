#pragma once
// A race fixture with the real interface: the game's assets loaded and the controller built
// from the authored screens on a 720 x 1280 screen, one frame in.
#include "game/app/GameAssets.h"
#include "game/screens/UserInterfaceController.h"
#include "tests/game/KartFixture.h"

namespace game::test {

class InterfaceFixture : public KartFixture {
 protected:
  void SetUp() override {
    KartFixture::SetUp();
    if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
    ui = &engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();
    engine.screen() = {720, 1280};
    Frames(1);
  }

  UserInterfaceController* ui = nullptr;
};

}  // namespace game::test
