/*
 * Shows the level's track spline to field visitors by name.
 */
#include "game/race/Level.h"

#include "engine/spline/SplinePath.h"

namespace game {

void Level::Visit(rk::FieldVisitor& v) { v("trackSpline", trackSpline); }

}  // namespace game
