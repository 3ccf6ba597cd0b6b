#pragma once
// Anchors the end of the track for the race: the finish sits on the track's end, and the course
// is measured on from there through the air to the landing target.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/core/SceneSingleton.h"

namespace rk {
class SplinePositioner;
}

namespace game {

class RacingUtilityController : public rk::Component, public SceneSingleton<RacingUtilityController> {
  RK_COMPONENT(RacingUtilityController)
 public:
  /// The scene's controller, or null when there is none.

  // Authored on the scene object.
  rk::Ref<rk::SplinePositioner> finish;        ///< carries the finish pieces to the track's end
  rk::Ref<rk::GameObject> finishVisualsParent;  ///< the level's finish visuals are cloned under it
  rk::Ref<rk::GameObject> landingLaneParent;    ///< the level's finish lane is cloned under it
  /// The landing target beyond the end of the track; the level controller's when left empty.
  rk::Ref<rk::GameObject> landingTarget;

  // Computed at creation.
  rk::Vec2 landingTargetXZ{0.0f};        ///< x and z of the landing target's position
  float distanceToLandingTarget = 0.0f;  ///< from the end of the track spline to the landing target
  float trackLength = 0.0f;              ///< length of the track spline
  float totalTrackLength = 0.0f;         ///< trackLength + distanceToLandingTarget
  float totalTrackLengthPercent = 1.0f;  ///< totalTrackLength / trackLength: the course in track lengths

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  void AnchorFinish();
};

}  // namespace game
