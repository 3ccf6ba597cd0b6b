/*
 * Reads the pointer through the game's engine and converts it to world offsets, and reduces the
 * screen size to its aspect ratio.
 */
#include "game/core/IInput.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/presentation/camera/CameraController.h"
#include "game/core/GameContext.h"

namespace game::IInput {

rk::Vec2 position(GameContext& game) { return game.engine.input().mousePosition(); }

rk::Vec2 positionRelative(GameContext& game) { return position(game); }

rk::Vec2 positionWorld(GameContext& game) {
  rk::Camera* cam = game.inputCamera.Get();
  if (!cam) cam = rk::Camera::main();
  if (!cam) return {0.0f, 0.0f};
  const rk::Screen& screen = game.engine.screen();
  const rk::Vec2 p = position(game);
  const rk::Vec3 centre = cam->ScreenToWorldPoint({screen.width * 0.5f, screen.height * 0.5f, 1.0f});
  const rk::Vec3 pointer = cam->ScreenToWorldPoint({p.x, p.y, 1.0f});
  // Subtracting the centre point cancels the camera's own position, leaving just the offset.
  const rk::Vec3 d = pointer - centre;
  return {d.x, d.y};
}

int GCD(int a, int b) {
  // For 1920 and 1080 the remainders run 840, 240, 120, 0, giving 120; a smaller first number is
  // swapped by the first pass.
  while (b != 0) {
    const int r = a % b;
    a = b;
    b = r;
  }
  return std::abs(a);
}

rk::Vec2 Ratio(GameContext& game) {
  const rk::Screen& screen = game.engine.screen();
  const int g = GCD(screen.width, screen.height);
  // The divisor is zero only when both sides are zero.
  if (g == 0) return {0.0f, 0.0f};
  return {static_cast<float>(screen.width / g), static_cast<float>(screen.height / g)};
}

}  // namespace game::IInput
