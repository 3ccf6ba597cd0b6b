#pragma once
// Turns the loaded level data into the race scene's level templates (each level's track and
// scenery, its finish visuals and its finish lane, and every landing-pad layout), and creates the
// two scene objects that lay them out: the level controller and the racing-utility controller
// with the finish anchor.
#include <memory>

#include "engine/core/Engine.h"
#include "game/race/LevelData.h"

namespace game {

struct LevelManager;
class LevelController;
class RacingUtilityController;

/// Physics layers the level pieces sit on (named in assets/physics.json).
struct LevelLayers {
  static constexpr int kTrack = 10;       ///< ground a kart drives and lands on
  static constexpr int kGround = 12;      ///< ground outside the track
  static constexpr int kLandingPad = 13;  ///< the pads' colliders
};

/// The level manager naming every template the catalogue describes, kept across scene loads;
/// later races get a fresh manager naming the same templates. Each template is built when a race
/// first clones it, so a race builds only its own level, finish, lane and pad layout.
[[nodiscard]] std::shared_ptr<LevelManager> BuildLevelTemplates(rk::Engine& engine, const LevelCatalogue& catalogue);

struct LevelSetupObjects {
  LevelController& levelController;
  RacingUtilityController& racingUtilityController;
};

/// Creates, in this order, the "LevelController" object and the "RacingUtilityController"
/// object with its finish anchor ("Finish": a spline positioner at the track's end, with
/// "FinishVisuals", "LandingLane" and the "LandingTarget" under it), wired to each other.
/// Call it from the race scene's builder where the level controller belongs in the creation order.
LevelSetupObjects CreateLevelSetup(rk::Engine& engine, std::shared_ptr<LevelManager> levelManager,
                                   int stagesPerLevel);

}  // namespace game
