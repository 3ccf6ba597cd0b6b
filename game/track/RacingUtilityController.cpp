#include "game/track/RacingUtilityController.h"

#include "engine/core/Transform.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/SplinePositioner.h"
#include "game/core/LevelController.h"

namespace game {

void RacingUtilityController::Awake() {
  ClaimInstance();
  AnchorFinish();
}

// Runs after the level controller has cloned the level, its finish and its lane (it is created
// first), so the track spline and the landing target are in place.
void RacingUtilityController::AnchorFinish() {
  const LevelController* level = LevelController::Instance();
  if (!level || !level->trackSpline) return;
  rk::SplinePath& spline = *level->trackSpline;
  if (!landingTarget) landingTarget = level->landingTarget;

  trackLength = spline.CalculateLength(0.0, 1.0);

  if (rk::SplinePositioner* positioner = finish.Get()) {
    positioner->spline = level->trackSpline;
    positioner->Rebuild();
    // Only the heading of the track's end: the finish lane stays level even if the road ends
    // on a slope or banked.
    rk::Transform& t = positioner->transform();
    const rk::Vec3 euler = t.localEulerAngles();
    t.SetLocalEulerAngles(rk::Vec3(0.0f, euler.y, 0.0f));
    // The positioner places itself again before its first frame; from now on it may move the
    // finish but must keep that level heading.
    positioner->applyRotation = false;
  }

  if (!landingTarget) return;
  const rk::Vec3 target = landingTarget->transform().position();
  distanceToLandingTarget = glm::distance(spline.EvaluatePosition(1.0), target);
  totalTrackLength = distanceToLandingTarget + trackLength;
  totalTrackLengthPercent = trackLength > 0.0f ? totalTrackLength / trackLength : 1.0f;
  landingTargetXZ = rk::Vec2(target.x, target.z);
}

void RacingUtilityController::Visit(rk::FieldVisitor& v) { v(finish, finishVisualsParent, landingLaneParent, landingTarget); }

}  // namespace game
