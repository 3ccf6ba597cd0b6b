#pragma once
// Sets up the engine for the game from the command line and runs it.
#include <functional>

#include "game/app/CommandLine.h"

namespace rk {
class Engine;
}

namespace game {

/// Makes the developer panels for the engine about to run in a window (the inspector, which
/// only desktop programs link); the panels are drawn over every frame.
using MakeDevPanels = std::function<std::function<void()>(rk::Engine&)>;

/// Runs the game; returns the process exit status: 1 for bad data, a save that cannot be read or
/// a screenshot that cannot be written, 0 otherwise (also when SIGINT or SIGTERM ends the run).
/// With commandLine.inspector, a window run draws the panels `devPanels` makes.
int RunGame(const CommandLine& commandLine, const MakeDevPanels& devPanels = {});

}  // namespace game
