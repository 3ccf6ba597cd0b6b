#pragma once
// The game's two scenes: "Preload" (learns the cohort) and "Main_Small" (one race).
namespace rk {
class Engine;
}

namespace game {

/// What the race scene holds beyond the game itself, from the command line.
struct SceneOptions {
  bool autoplay = false;  ///< the built-in driver plays the player's side
};

/// Registers both scenes with the engine. GameAssets must be loaded.
void RegisterScenes(rk::Engine& engine, const SceneOptions& options = {});

}  // namespace game
