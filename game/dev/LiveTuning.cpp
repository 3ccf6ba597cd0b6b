/*
 * Builds the functions that the file watcher calls with a parsed file. Each reads the whole file
 * into a tuning value first, then looks up the live objects and copies the values in, so a refused
 * file changes nothing. The objects are looked up on every call, because scenes replace them.
 */
#include "game/dev/LiveTuning.h"

#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"
#include "engine/render/Camera.h"
#include "game/presentation/camera/CameraRig.h"
#include "game/presentation/camera/CameraController.h"
#include "game/core/GameContext.h"
#include "game/race/CartManager.h"
#include "game/racers/RacerTuning.h"

namespace game::dev {

TuningWatcher::Apply ApplyCameraTuning(GameContext& game) {
  return [&game](const rk::DataNode& root) -> std::string {
    const CameraTuning tuning = CameraTuning::FromData(root);  // refuses before anything changes
    CameraController* controller = game.cameraController.Get();
    rk::Camera* camera = game.camera.Get();
    // A normal return counts as taken: without a race the values are checked but not kept here.
    if (!controller || !camera) return "read; no race camera to give it to";
    tuning.ApplyTo(*controller, *camera);
    return "applied to the race camera";
  };
}

TuningWatcher::Apply ApplyRacerTuning(GameContext& game) {
  return [&game](const rk::DataNode& root) -> std::string {
    RacerTuning tuning;
    rk::ReadFields(root, tuning);  // refuses before anything changes
    CartManager* roster = game.cartManager.Get();
    if (!roster) return "read; no race to give it to";
    int karts = 0;
    const auto common = [&](CartController& c) {
      // Assigning through the base type replaces just these values and leaves the rest of the
      // controller alone.
      static_cast<FinishJumpTuning&>(c) = tuning.body.jump;
      if (Cart* cart = c.cart.Get()) static_cast<CartBodyValues&>(*cart) = tuning.body.cart;
      ++karts;
    };
    for (PlayerCartController* p : {roster->playerTemplate.Get(), roster->playerCart.Get()}) {
      if (!p) continue;
      common(*p);
      static_cast<PlayerDrivingValues&>(*p) = tuning.player.driving;
    }
    // Any of these can be null and is skipped. One player, three opponents and both templates
    // count as 6.
    std::vector<OpponentCartController*> opponents{roster->opponentTemplate.Get()};
    for (const auto& o : roster->opponentCarts) opponents.push_back(o.Get());
    for (OpponentCartController* o : opponents) {
      if (!o) continue;
      common(*o);
      static_cast<OpponentDrivingValues&>(*o) = tuning.opponent.driving;
    }
    return "applied to " + std::to_string(karts) + " karts and templates";
  };
}

}  // namespace game::dev
