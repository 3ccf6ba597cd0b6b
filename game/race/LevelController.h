#pragma once
// Picks the level for the saved level number and lays it out in the race scene: the level's
// track and scenery, its finish visuals, its finish lane and one random set of landing pads.
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/race/LevelManager.h"
#include "game/core/SceneSingleton.h"

namespace rk {
class SplinePath;
}

namespace game {

class RacingUtilityController;

class LevelController : public rk::Component, public SceneSingleton<LevelController> {
  RK_COMPONENT(LevelController)
 public:
  // The index of the level being played is the game's (GameContext::activeLevelIndex).

  // Authored on the scene object.
  std::shared_ptr<LevelManager> levelManager;
  int stagesPerLevel = 5;  ///< consecutive level numbers that play the same level
  /// Centre of the landing area beyond the end of the track; the course ends there. When the
  /// cloned finish lane marks its own target, this object is moved onto that mark.
  rk::Ref<rk::GameObject> landingTarget;
  float landingCircleRadius = 10.0f;  ///< opponents pick their glide target within it
  rk::Ref<rk::SplinePath> trackSpline;  ///< set at creation: the cloned level's track
  rk::Ref<RacingUtilityController> racingUtilityController;

  // Set at creation: what was cloned for this race.
  rk::Ref<rk::GameObject> levelInstance;
  rk::Ref<rk::GameObject> finishInstance;
  rk::Ref<rk::GameObject> finishLaneInstance;
  rk::Ref<rk::GameObject> landingPadsInstance;
  int landingPadLayoutIndex = -1;  ///< which of levelManager->landingPads was laid

  /// Index into a set of `levelCount` levels for a level number: each level is played for
  /// `stagesPerLevel` numbers, then the set starts over. A negative number counts as 0.
  [[nodiscard]] static int LevelIndexFor(int levelNumber, int stagesPerLevel, int levelCount);

  /// The record of the level being played.
  [[nodiscard]] const PlayableLevel& activeLevel() const;
  /// The height below which a kart has fallen out of the world (a glide can carry a kart past
  /// every ground, and nothing would ever stop its fall): the finish lane's fall depth below the
  /// lowest of the track and the out-of-bounds ground. Minus infinity without a finish lane.
  [[nodiscard]] float FallLimitY();

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  void AdoptLaneLandingTarget(rk::GameObject& lane);
  std::optional<float> lowestTrackY_;  ///< measured on first use
};

}  // namespace game
