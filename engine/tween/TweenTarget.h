#pragma once
/// What a tween animates, so that every tween of one target can be killed or completed at once.
///
/// A component or game object is its own key; a transform is keyed apart from its game object,
/// so killing an object's scale tweens leaves tweens keyed on the object itself running.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace rk {

struct TweenTarget {
  ObjectId id;             ///< the object, or the game object that owns the transform
  bool transform = false;  ///< keyed on the transform rather than the object

  [[nodiscard]] static TweenTarget Of(const Object& object) { return {object.id(), false}; }
  [[nodiscard]] static TweenTarget Of(const Transform& t) { return {t.gameObject().id(), true}; }
  [[nodiscard]] bool empty() const { return id.generation == 0; }
  /// The target still exists (an empty key is always "alive": it names nothing to outlive).
  [[nodiscard]] bool Alive() const { return empty() || ObjectRegistry::Lookup(id) != nullptr; }
  friend bool operator==(const TweenTarget&, const TweenTarget&) = default;
};

}  // namespace rk
