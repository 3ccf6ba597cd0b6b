/*
 * Moves and scales a list of objects relative to a reference point. Every call starts from the
 * current transforms, so calls compound: with targetsScale 2, two calls leave a target four times
 * its size.
 */
#include "game/track/RacingUtilityScaler.h"

#include "engine/core/Transform.h"

namespace game {

void RacingUtilityScaler::Scale() {
  if (!relativeTo) return;
  const rk::Vec3 reference = relativeTo->transform().position();
  for (const rk::Ref<rk::GameObject>& target : targets) {
    if (!target) continue;
    rk::Transform& t = target->transform();
    t.Translate((reference - t.position()) * rescaleLocationAmount, rk::Space::Self);
    if (rescaleTargets) t.SetLocalScale(t.localScale() * targetsScale);
  }
}

void RacingUtilityScaler::SetChildrenAsTargets(rk::Transform& parent) {
  targets.clear();
  for (rk::Transform* c : parent.children()) targets.emplace_back(c->gameObject());
}

}  // namespace game
