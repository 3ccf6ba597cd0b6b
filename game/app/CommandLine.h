#pragma once
// The game's command line: every flag, its help line, and the parsed result.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AppOptions.h"
#include "engine/sdk/PublisherSdk.h"

namespace game {

struct CommandLine {
  rk::AppOptions app;
  std::optional<std::uint64_t> seed;
  std::filesystem::path dataDir;       ///< empty: the user's data folder
  std::filesystem::path assetDir;      ///< empty: the build's asset folder
  std::optional<std::string> cohort;
  rk::AdsMode ads = rk::AdsMode::Always;
  bool dev = false;                    ///< desktop test keys on
  bool inspector = false;              ///< the developer inspector over the desktop window
  bool autoplay = false;               ///< the built-in driver plays the player's side
  long long races = 0;                 ///< stop after this many races have ended; 0: never
  std::optional<int> level;            ///< start a fresh data folder at this saved level
  std::string shotAt;                  ///< the moment the screenshot waits for (ShotMoments.h)
  long long shotAfter = 0;             ///< frames after that moment
  bool help = false;
};

/// Parses argv. On a bad flag or value, returns nullopt and sets `error` to what was expected.
[[nodiscard]] std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] std::string CommandLineHelp();
/// $XDG_DATA_HOME/ramkart, else ~/.local/share/ramkart.
[[nodiscard]] std::filesystem::path DefaultDataDir();

}  // namespace game
