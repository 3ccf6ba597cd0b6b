/*
 * Passes the level's track spline reference through the given clone map.
 */
#include "game/core/Level.h"

#include "engine/spline/SplinePath.h"

namespace game {

void Level::RemapReferences(const rk::CloneMap& map) { trackSpline.Remap(map); }

}  // namespace game
