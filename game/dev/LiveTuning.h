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

}  // namespace game::dev
