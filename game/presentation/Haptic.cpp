/*
 * Plays haptics through the engine's service, and does nothing when no game state is found or its
 * switch is off.
 */
#include "game/presentation/Haptic.h"

#include "engine/core/Engine.h"
#include "game/race/GameState.h"
#include "game/core/GameContext.h"

namespace game {

void PlayHaptic(const rk::Component& by, rk::HapticKind kind) {
  const GameContext& game = GameContext::Of(by);
  const GameState* state = game.gameState.Get();
  if (!state || !state->hapticsEnabled) return;
  game.engine.haptics().Play(kind);
}

}  // namespace game
