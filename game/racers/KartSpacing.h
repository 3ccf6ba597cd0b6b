#pragma once
// Keeps the karts from being seen inside one another. A kart's collision ball is much smaller
// than the kart looks (so that rams, kills and the race stay as they are tuned), and two karts
// whose balls touch would stand half inside each other. Each physics step this draws karts whose
// footprints (a rectangle along each kart, as long and as wide as it looks) overlap aside of their
// bodies, along the ground and at a limited speed, and lets them drift back onto their bodies
// when there is room: only the looks move (Cart::spacingOffset), never a body, so no ram, kill or
// contact changes. The player's kart is never moved: the opponent gives way, and of two
// opponents each gives half. Landed karts are spaced the same way.
#include <map>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/math/Math.h"


namespace game {

class Cart;

/// The footprint and the speeds, from assets/kart.json ("spacing").
struct KartSpacingTuning {
  float length = 0.0f;       ///< the footprint's length along the kart, world units
  float width = 0.0f;        ///< its width across
  float height = 0.0f;       ///< karts further apart than this vertically do not meet
  float speed = 0.0f;        ///< the fastest a kart's looks are drawn aside, world units a second
  float returnSpeed = 0.0f;  ///< how fast they drift back onto the body when there is room
  float maxOffset = 0.0f;    ///< the farthest the looks stand from the body

  void Visit(rk::FieldVisitor& v) {
    v.Field("length", length, {0.0f, 20.0f});
    v.Field("width", width, {0.0f, 20.0f});
    v.Rule(width <= length, "width", "a footprint at least as long as it is wide");
    v.Field("height", height, {0.0f, 20.0f});
    v.Field("speed", speed, {0.0f, 1000.0f});
    v.Field("returnSpeed", returnSpeed, {0.0f, 1000.0f});
    v.Rule(returnSpeed < speed || speed <= 0.0f, "returnSpeed", "below the speed (or the looks never part)");
    v.Field("maxOffset", maxOffset, {0.0f, 20.0f});
  }
};

class KartSpacing : public rk::Component {
  RK_COMPONENT(KartSpacing)
 public:
  KartSpacingTuning tuning;

  /// A kart's footprint on the ground: its centre and the unit direction it faces (x and z).
  struct Footprint {
    rk::Vec2 centre{0.0f};
    rk::Vec2 forward{0.0f, 1.0f};
  };
  /// How two footprints overlap.
  struct Overlap {
    float depth = 0.0f;           ///< how far they are inside each other; 0 when apart
    rk::Vec2 normal{0.0f, 1.0f};  ///< the ground direction from a toward b along which they part
  };
  [[nodiscard]] static Overlap Measure(const Footprint& a, const Footprint& b, float length, float width);

  /// The deepest two karts' looks were inside each other after the spacing, since the race began.
  [[nodiscard]] float deepestOverlap() const { return deepest_; }

  void FixedUpdate() override;

 private:
  float deepest_ = 0.0f;
};

}  // namespace game
