/*
 * Plays a haptic only when a GameState exists and has haptics enabled; otherwise does nothing.
 */
#include "game/core/Haptic.h"

#include "engine/core/Engine.h"
#include "game/core/GameState.h"

namespace game {

void PlayHaptic(rk::HapticKind kind) {
  const GameState* state = GameState::Instance();
  if (!state || !state->hapticsEnabled) return;
  rk::Engine::Get().haptics().Play(kind);
}

}  // namespace game
