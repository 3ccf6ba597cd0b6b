#pragma once
// An ordered list of levels; the level number walks through it.
#include <vector>

#include "game/race/PlayableLevel.h"

namespace game {

struct LevelSet {
  std::vector<PlayableLevel> levels;  ///< in playing order
};

}  // namespace game
