/*
 * Searches for track objects on the frame R goes down and discards the result, so this component
 * moves nothing.
 */
#include "game/track/RacinUtilityRelocator.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/track/RacingUtility.h"

namespace game {

void RacinUtilityRelocator::Update() {
  rk::Engine& engine = gameObject().engine();
  if (!engine.input().GetKeyDown(rk::Key::R)) return;
  (void)engine.FindObjectsOfType<RacingUtility>();  // looked up, deliberately left untouched
}

}  // namespace game
