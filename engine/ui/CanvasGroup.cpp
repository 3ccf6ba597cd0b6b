#include "engine/ui/CanvasGroup.h"

#include "engine/tween/Tween.h"

namespace rk {
namespace {

/// Visits the enabled groups from the object up, stopping after one that ignores its parents.
template <typename F>
void ForEachGroup(const GameObject& object, F&& visit) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      const CanvasGroup* g = ComponentCast<CanvasGroup>(c.get());
      if (!g || !g->enabled()) continue;
      visit(*g);
      if (g->ignoreParentGroups) return;
    }
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float a = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

// The tween library only knows canvas groups by name; the fade lives with the group.
Tween Tween::Fade(CanvasGroup& group, float to, float duration) {
  return Float(
      group, [&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, to, duration);
}

}  // namespace rk
