#pragma once
/// Fades and gates a whole branch of the UI: alpha multiplies down the tree, and a group can
/// stop its branch taking clicks (interactable) or even catching the pointer (blocksRaycasts).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace rk {

/// A group's settings as a screen file authors them ("group" on an element).
struct CanvasGroupSettings {
  float alpha = 1.0f;
  /// Buttons and input fields below take no clicks while false (they still catch the pointer).
  bool interactable = true;
  /// While false the branch is invisible to the pointer: clicks reach what lies behind it.
  bool blocksRaycasts = true;
};

class CanvasGroup : public Component, public CanvasGroupSettings {
  RK_COMPONENT(CanvasGroup)

 public:
  /// Starts a fresh chain here: groups above this one are not applied.
  bool ignoreParentGroups = false;

  /// Product of the alphas of the enabled groups on the object and its ancestors.
  [[nodiscard]] static float EffectiveAlpha(const GameObject& object);
  /// False when an enabled group on the object or an ancestor is not interactable.
  [[nodiscard]] static bool AllowsInteraction(const GameObject& object);
  /// False when an enabled group on the object or an ancestor does not block raycasts.
  [[nodiscard]] static bool BlocksRaycasts(const GameObject& object);
};

}  // namespace rk
