#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Signals.h"
#include "game/content/App.h"
#include "game/content/CommandLine.h"

int main(int argc, char** argv) {
  // First of all, so a stop request during start-up is kept for the loop instead of killing the process.
  const rk::StopSignals signals;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto commandLine = game::ParseCommandLine(args, error);
  if (!commandLine) {
    std::fprintf(stderr, "ramkart: %s\n(see ramkart --help)\n", error.c_str());
    return 2;
  }
  if (commandLine->help) {
    std::fputs(game::CommandLineHelp().c_str(), stdout);
    return 0;
  }
  return game::RunGame(*commandLine);
}
