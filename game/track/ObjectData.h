#pragma once
// What the track population knows of one kind of track object: its templates, when it unlocks,
// its share of the track's slots and how the unlock popup shows it. Every holder keeps its own copy.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/core/GameConstant.h"
#include "game/track/ObjectGroupScriptable.h"

namespace game {

struct ObjectData {
  std::string name;  ///< display name; the unlock popup's title
  GameConstant::UtilityObject::ObjectEnum objectLinked = GameConstant::UtilityObject::ObjectEnum::Boosts;
  std::shared_ptr<const ObjectGroupScriptable> objectGroup;
  int UnlockLevel = 0;  ///< saved level number from which the kind is available
  /// For Mix: the number of slots given to mixed groups (its integer part). For every other
  /// kind: the fraction of the slots left after the mixed groups.
  float utilityDistribution = 0.0f;
  bool customInstantiate = false;  ///< laid out as coin rows instead of one object a slot
  bool forceActive = false;        ///< available whatever its unlock state
  std::string describe;            ///< the unlock popup's text
  rk::Ref<rk::GameObject> templatePreview;  ///< turns in the unlock popup
  rk::Vec3 scalePreview{1.0f};
  rk::Vec3 offsetPreview{0.0f};
  bool useUnlockPopup = true;  ///< announce the unlock when a won race reaches UnlockLevel

  void Visit(rk::FieldVisitor& v) { v("templatePreview", templatePreview); }
};

}  // namespace game
