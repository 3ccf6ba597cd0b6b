#include "game/presentation/Haptic.h"

#include "engine/core/Engine.h"
#include "game/race/GameState.h"

namespace game {

void PlayHaptic(rk::HapticKind kind) {
  const GameState* state = GameState::Instance();
  if (!state || !state->hapticsEnabled) return;
  rk::Engine::Get().haptics().Play(kind);
}

}  // namespace game
