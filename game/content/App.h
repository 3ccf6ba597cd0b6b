#pragma once
// Sets up the engine for the game from the command line and runs it.
#include "game/content/CommandLine.h"

namespace game {

/// Runs the game; returns the process exit status (1 for bad data, 0 otherwise).
int RunGame(const CommandLine& commandLine);

}  // namespace game
