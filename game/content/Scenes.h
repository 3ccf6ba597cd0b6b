#pragma once
// The game's two scenes: "Preload" (learns the cohort) and "Main_Small" (one race).
namespace rk {
class Engine;
}

namespace game {

/// Registers both scenes with the engine. GameAssets must be loaded.
void RegisterScenes(rk::Engine& engine);

}  // namespace game
