#pragma once
// The game of the engine a test made (each test makes one engine; it is the current one).
#include "engine/core/Engine.h"
#include "game/core/GameContext.h"

namespace game::test {

[[nodiscard]] inline GameContext& TheGame() { return GameContext::Of(rk::Engine::Get()); }

}  // namespace game::test
