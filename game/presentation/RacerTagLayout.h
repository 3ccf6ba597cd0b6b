#pragma once
// Keeps the racers' name tags readable once a frame, after the karts and the camera moved: each
// opponent's tag grows with its distance so it never shrinks below a readable height on the
// screen, fades out with distance, and hides where it would cover the player's "YOU" tag, the
// player's kart, the kill counter or a nearer opponent's tag; a tag in the way is first lifted
// above what it would cover. A kart nearer the camera than the player's (passing it, or behind
// the camera) shows no tag. While a screen or panel covers the race every tag and edge marker
// hides. The player's own tag keeps its size.
#include "engine/core/Component.h"
#include <span>

#include "engine/math/Math.h"

namespace game {

struct TagLayoutTuning {
  float minScreenHeight = 0.022f;  ///< smallest tag height, as a share of the screen's height
  float fadeStart = 55.0f;         ///< camera distance (world units) where a tag starts to fade
  float fadeEnd = 85.0f;           ///< and where it is gone
  float fadeRate = 12.0f;          ///< how fast a tag's alpha follows its target, per second
  float kartExtent = 1.3f;         ///< half the size of the player's kart, world units, kept clear
  float maxLift = 0.12f;           ///< how far a tag may be lifted clear, as a share of the screen's height
};

class RacerTagLayout : public rk::Component {
  RK_COMPONENT(RacerTagLayout)
 public:
  TagLayoutTuning tuning;

  /// A tag's box on the screen, pixels.
  struct ScreenBox {
    rk::Vec2 lo{0.0f}, hi{0.0f};
    [[nodiscard]] bool Overlaps(const ScreenBox& o) const {
      return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
  };
  /// The alpha a tag at camera distance `distance` fades to (1 near, 0 past fadeEnd).
  [[nodiscard]] float DistanceAlpha(float distance) const;
  /// The world scale that keeps a tag `rectHeight` canvas units tall at least minScreenHeight
  /// of a screen seen through a vertical field of view `fovDegrees` at `distance`.
  [[nodiscard]] float ReadableScale(float baseScale, float rectHeight, float distance, float fovDegrees) const;

  /// How far up (pixels) a box must move to clear every box of `clear`, moving past each it
  /// meets in turn; negative when no lift up to `limit` clears them.
  [[nodiscard]] static float LiftToClear(ScreenBox box, std::span<const ScreenBox> clear, float limit);

  void LateUpdate() override;
};

}  // namespace game
