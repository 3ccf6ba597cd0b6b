#pragma once
// Authoring aid: pulls a set of transforms towards a reference point and rescales them. Nothing
// in the game calls it; layout tools do.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class RacingUtilityScaler : public rk::Component {
  RK_COMPONENT(RacingUtilityScaler)
 public:
  rk::Ref<rk::GameObject> relativeTo;
  std::vector<rk::Ref<rk::GameObject>> targets;
  float rescaleLocationAmount = 0.0f;
  bool rescaleTargets = false;
  float targetsScale = 1.0f;

  /// Moves each target by (relativeTo - target) x rescaleLocationAmount in its own axes, and
  /// multiplies its scale by targetsScale when rescaleTargets is set.
  void Scale();
  /// The direct children of `parent` become the targets, in order.
  void SetChildrenAsTargets(rk::Transform& parent);

  void Visit(rk::FieldVisitor& v) override { v("relativeTo", relativeTo, "targets", targets); }
};

}  // namespace game
