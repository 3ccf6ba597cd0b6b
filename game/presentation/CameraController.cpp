/*
 * Places the race camera before the chase begins: Awake publishes the camera component beside it
 * for projection and pointer input, and Start poses the transform from the start view and the
 * level's spline.
 */
#include "game/presentation/CameraController.h"

#include "engine/core/Engine.h"
#include "engine/spline/SplinePath.h"
#include "game/core/LevelController.h"

namespace game {

void CameraController::Awake() {
  ClaimInstance();
  if (rk::Camera* cam = gameObject().GetComponent<rk::Camera>()) {
    camera = cam;
    inputCamera = cam;
    cam->fieldOfView = defaultFOV;
  }
}

void CameraController::Start() {
  const LevelController* level = LevelController::Instance();
  rk::SplinePath* track = level ? level->trackSpline.Get() : nullptr;
  // Without a level or spline the camera keeps the pose it has.
  if (!track) return;
  // Behind and above the grid, looking down the road.
  const rk::SplineSample s = track->Evaluate(track->Travel(0.0, startView.gridDistance));
  const rk::Vec3 eye = s.position - s.forward * startView.behind + rk::Vec3(0.0f, startView.height, 0.0f);
  transform().SetPosition(eye);
  transform().LookAt(s.position + s.forward * startView.lookAhead);
}

}  // namespace game
