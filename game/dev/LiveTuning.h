#pragma once
// How the inspector hands a re-read tuning file to the running game.
#include "game/dev/TuningWatcher.h"

namespace game {
class GameContext;
}

namespace game::dev {

/// assets/camera.json: read with the start-up loader, then given to the race camera (and its
/// lens) when a race scene has one.
[[nodiscard]] TuningWatcher::Apply ApplyCameraTuning(GameContext& game);

/// assets/racers.json: read as at start-up, then given to the race's karts and the templates the
/// next race clones them from (their bodies, final jumps and driving; a kart's speed is left to
/// the inspector's own field, since upgrades scale it).
[[nodiscard]] TuningWatcher::Apply ApplyRacerTuning(GameContext& game);

}  // namespace game::dev
