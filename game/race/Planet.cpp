/*
 * One random draw at start hides the planet's first child when it exceeds ringProbability.
 */
#include "game/race/Planet.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace game {

void Planet::Start() {
  const float r = gameObject().engine().random().Value();
  if (r > ringProbability && transform().childCount() > 0) transform().GetChild(0).gameObject().SetActive(false);
}

}  // namespace game
