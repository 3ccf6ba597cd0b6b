#pragma once
// The pointer (the first touch on a phone, the mouse elsewhere) in screen and world terms.
#include "engine/math/Math.h"

namespace game {
class GameContext;
}

namespace game::IInput {

/// The pointer's offset from the screen centre in world units of the input camera, both points
/// taken at depth 1 in front of it.
[[nodiscard]] rk::Vec2 positionWorld(GameContext& game);
/// The pointer's screen position in pixels (origin bottom-left).
[[nodiscard]] rk::Vec2 position(GameContext& game);
/// On this desktop build, the pointer's screen position as well.
[[nodiscard]] rk::Vec2 positionRelative(GameContext& game);
/// Greatest common divisor by Euclid's remainder loop, as its absolute value.
[[nodiscard]] int GCD(int a, int b);
/// The screen's aspect ratio in lowest terms, e.g. (16, 9) for 1920 x 1080.
[[nodiscard]] rk::Vec2 Ratio(GameContext& game);

}  // namespace game::IInput
