#pragma once
// Sets up the engine for the game from the command line and runs it.
#include "game/content/CommandLine.h"

namespace game {

/// Runs the game; returns the process exit status: 1 for bad data, a save that cannot be read or
/// a screenshot that cannot be written, 0 otherwise (also when SIGINT or SIGTERM ends the run).
int RunGame(const CommandLine& commandLine);

}  // namespace game
