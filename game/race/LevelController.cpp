/*
 * Lays out one race when the scene's controller awakes. The saved level number becomes an index
 * into the chosen set; that level, its finish and its lane are cloned, a random pad layout is hung
 * under the lane, and the landing target is moved onto the lane's mark. The other methods read
 * what Awake leaves behind: activeLevel() needs the active set and the index in the game context,
 * and FallLimitY() needs the cloned lane and the track spline.
 */
#include "game/race/LevelController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/spline/SplinePath.h"
#include "game/race/ABTestManager.h"
#include "game/core/GameConstant.h"
#include "game/race/Level.h"
#include "game/track/objects/LandingLane.h"
#include "game/track/RacingUtilityController.h"
#include "game/core/GameContext.h"

namespace game {

// With 5 stages per level and 3 levels, numbers 0 to 4 give index 0, 14 gives 14 / 5 = 2, and 15
// gives 3 % 3 = 0 again.
int LevelController::LevelIndexFor(int levelNumber, int stagesPerLevel, int levelCount) {
  if (levelCount <= 0) return 0;
  // A tampered save must not index outside the set.
  const int n = std::max(levelNumber, 0);
  // A stage count below 1 is taken as 1, which keeps the division defined.
  return (n / std::max(stagesPerLevel, 1)) % levelCount;
}

const PlayableLevel& LevelController::activeLevel() const {
  // An index outside the active set, which includes any index into an empty set, throws here.
  return levelManager->activeLevelSet.levels.at(static_cast<std::size_t>(GameContext::Of(*this).activeLevelIndex));
}

void LevelController::Awake() {
  ClaimInstance(GameContext::Of(*this).levelController);
  rk::Engine& engine = gameObject().engine();
  LevelManager& manager = *levelManager;

  const ABTestManager* cohort = GameContext::Of(*this).CohortManager();
  // The set has to be chosen before the index, because the index wraps at this set's size.
  manager.activeLevelSet =
      cohort && cohort->AlteredMapOrder() ? manager.ABAlteredMapOrderSet : manager.DefaultLevelSet;

  const int n = engine.prefs().GetInt(GameConstant::levelSaved, 0);
  GameContext::Of(*this).activeLevelIndex = LevelIndexFor(n, stagesPerLevel, static_cast<int>(manager.activeLevelSet.levels.size()));
  const PlayableLevel& level = activeLevel();

  rk::GameObject& levelClone = engine.Instantiate(*level.level);
  levelInstance = levelClone;
  if (const Level* l = levelClone.GetComponent<Level>()) trackSpline = l->trackSpline;

  RacingUtilityController& utility = *racingUtilityController;
  finishInstance = engine.Instantiate(*level.finish, &utility.finishVisualsParent->transform());
  rk::GameObject& lane = engine.Instantiate(*level.finishLane, &utility.landingLaneParent->transform());
  finishLaneInstance = lane;

  if (!manager.landingPads.empty()) {
    landingPadLayoutIndex = engine.random().Range(0, static_cast<int>(manager.landingPads.size()));
    const LandingLane* laneInfo = lane.GetComponent<LandingLane>();
    // Pads go under the lane's own pad parent when it names one, otherwise under the lane itself,
    // so they move with the lane either way.
    rk::Transform* padParent =
        laneInfo && laneInfo->landingPadParent ? &laneInfo->landingPadParent->transform() : &lane.transform();
    landingPadsInstance =
        engine.Instantiate(*manager.landingPads[static_cast<std::size_t>(landingPadLayoutIndex)], padParent);
  }
  AdoptLaneLandingTarget(lane);
}

// Each lane is laid out for its own level, so it marks where the landing area's centre is. The
// scene's landing target (which the track following and the opponents read) moves onto that mark
// and rides with the lane from then on.
void LevelController::AdoptLaneLandingTarget(rk::GameObject& lane) {
  const LandingLane* laneInfo = lane.GetComponent<LandingLane>();
  // A lane without a mark leaves both the target and the radius as the scene has them.
  if (!laneInfo || !laneInfo->landingTarget) return;
  if (laneInfo->landingCircleRadius > 0.0f) landingCircleRadius = laneInfo->landingCircleRadius;
  rk::GameObject& mark = *laneInfo->landingTarget;
  // With no target in the scene, the mark itself takes that role.
  if (!landingTarget) {
    landingTarget = mark;
    return;
  }
  rk::Transform& target = landingTarget->transform();
  // The zero position and identity rotation below are relative to the mark, so the parent has to
  // change first.
  target.SetParent(&mark.transform(), false);
  target.SetLocalPosition(rk::Vec3{0.0f});
  target.SetLocalRotation(rk::kIdentity);
}

// With the lowest track point at -12, the out-of-bounds ground at -30 and a fall depth of 50, the
// limit is -80.
float LevelController::FallLimitY() {
  const LandingLane* lane = finishLaneInstance ? finishLaneInstance->GetComponent<LandingLane>() : nullptr;
  if (!lane || !lane->outOfBounds) return -std::numeric_limits<float>::infinity();
  // The track is sampled at 257 evenly spaced parameters once, and the result is kept, so later
  // changes to the spline are not seen. Without a spline the value stays at plus infinity and the
  // out-of-bounds ground decides.
  if (!lowestTrackY_) {
    float lowest = std::numeric_limits<float>::infinity();
    if (const rk::SplinePath* track = trackSpline.Get()) {
      constexpr int kSamples = 256;
      for (int i = 0; i <= kSamples; ++i)
        lowest = std::min(lowest, track->EvaluatePosition(static_cast<double>(i) / kSamples).y);
    }
    lowestTrackY_ = lowest;
  }
  return std::min(*lowestTrackY_, lane->outOfBounds->transform().position().y) - lane->fallDepth;
}

void LevelController::Visit(rk::FieldVisitor& v) {
  v("landingTarget", landingTarget, "trackSpline", trackSpline, "racingUtilityController", racingUtilityController,
    "levelInstance", levelInstance, "finishInstance", finishInstance, "finishLaneInstance", finishLaneInstance,
    "landingPadsInstance", landingPadsInstance);
}

}  // namespace game
