#pragma once
// The level data of a race: the level sets, the one in force, and the landing-pad layouts.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/race/LevelSet.h"

namespace game {

struct LevelManager {
  /// The set in force for this race; chosen by the level controller at its creation.
  LevelSet activeLevelSet;
  LevelSet DefaultLevelSet;
  LevelSet ABAlteredMapOrderSet;
  /// Alternative layouts of the landing pads; each template is a group of LandingPad objects.
  std::vector<rk::Ref<rk::GameObject>> landingPads;
};

}  // namespace game
