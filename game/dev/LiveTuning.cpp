#include "game/dev/LiveTuning.h"

#include "engine/core/Data.h"
#include "engine/render/Camera.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/CameraController.h"
#include "game/core/GameContext.h"

namespace game::dev {

TuningWatcher::Apply ApplyCameraTuning(GameContext& game) {
  return [&game](const rk::DataNode& root) -> std::string {
    const CameraTuning tuning = CameraTuning::FromData(root);  // refuses before anything changes
    CameraController* controller = game.cameraController.Get();
    rk::Camera* camera = game.camera.Get();
    if (!controller || !camera) return "read; no race camera to give it to";
    tuning.ApplyTo(*controller, *camera);
    return "applied to the race camera";
  };
}

}  // namespace game::dev
