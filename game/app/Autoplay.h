#pragma once
// The built-in driver behind --autoplay: it plays the player's side through the same input
// path as a person (press, drag and release at screen positions, queued into the engine's input)
// and only reads the world: the start control, the karts from the roster, the placed track
// objects by name or tag, the landing pads, the screens' controls. It buys an upgrade when it can
// afford one, presses the start control, steers toward coins and opponents it can ram and away
// from obstacles, takes the jump pads and glides along the road off them, closes the tutorials,
// holds through the finish glide aiming at the best pad it can reach, and on the results takes
// each offer shown (the advert mode decides whether its video is watched or closed early) and
// taps continue.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class DataNode;
}

namespace game {

/// The driver's judgement, from assets/autoplay.json.
struct AutoplayTuning {
  std::vector<std::string> seekNames;   ///< objects worth driving through (name or tag starts with one)
  std::vector<std::string> avoidNames;  ///< objects to keep clear of
  float laneHalfWidth = 4.0f;   ///< lanes it considers, either side of the centre line
  int laneCount = 9;
  float lookAhead = 35.0f;      ///< world units ahead along the track it looks at
  float lookBehind = 1.5f;      ///< objects this far behind still count (they are beside the kart)
  float hitRadius = 1.4f;       ///< lateral distance at which an object counts as on the lane
  float seekWeight = 1.0f;
  float avoidWeight = 4.0f;
  float ramWeight = 1.5f;
  float ramReach = 25.0f;       ///< opponents this far ahead are worth aiming at
  float ramCommitDistance = 8.0f;  ///< an opponent this close ahead and near the lane is rammed outright
  float ramCommitWidth = 3.0f;     ///< lateral gap within which it is
  float ramOvershoot = 2.0f;       ///< aims this far past the rammed kart, so the swerve still carries at contact
  float ramUntil = 0.9f;          ///< no ramming past this fraction of the track: the finish ramp wants a straight run
  float ramSteerGain = 280.0f;    ///< the steer gain while ramming: a sharp swerve
  float stayWeight = 0.08f;     ///< per unit of lane change: keeps it from weaving for nothing
  float steerGain = 70.0f;      ///< pixels of finger travel per second per unit of lateral error
  float steerNoise = 0.6f;      ///< random error on the lane it aims for, world units
  float anchorHeight = 0.3f;    ///< where the finger goes down, as a fraction of the screen height
  float edgeMargin = 0.08f;     ///< lifts and re-centres the finger this close to a screen edge
  float glideYawGain = 4.0f;    ///< pixels per second per degree of heading error in the glide
  float glideDescentEstimate = 8.0f;  ///< descent speed assumed while the kart still climbs
  float glideReleaseRatio = 1.2f;     ///< lets go when the glide would carry this far past the pad
  float glideRoadLookAhead = 12.0f;   ///< a jump pad's glide aims at the road this far ahead
  float resultsReadSeconds = 1.0f;    ///< looks at the results this long before a tap
  float rewardWatchSeconds = 1.5f;    ///< watches the multiplied coins count up before continuing
  float slipChance = 0.0f;  ///< chance a race has one slip: the finish glide turns away from the pads
  float slipTurn = 90.0f;   ///< the heading error, in degrees, a slipping glide steers as if it had

  /// Reads the tuning; throws rk::DataError naming the file and field.
  [[nodiscard]] static AutoplayTuning FromData(const rk::DataNode& node);
};

class Autoplay : public rk::Component {
  RK_COMPONENT(Autoplay)
 public:
  AutoplayTuning tuning;

  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("pads_", pads_); }

 private:
  void PressStart();
  void BuyUpgrade();
  void PressBuyUpgrade();
  void Results();
  /// True while a tutorial is shown; taps its control or presses to close it.
  bool CloseTutorial();
  /// Presses over a control this frame; the release follows on the next.
  void Tap(const rk::GameObject& control);
  void Drive();
  void Glide();
  /// A jump pad's glide: steers along the road so that the kart comes down on it again.
  void GlideAlongTheRoad();
  void Press(const rk::Vec2& at);
  void MoveTo(const rk::Vec2& at);
  void Release();
  void LookAround();
  [[nodiscard]] bool Matches(const rk::GameObject& object, const std::vector<std::string>& names) const;
  [[nodiscard]] rk::Vec2 Anchor() const;

  struct Placed {
    rk::Ref<rk::GameObject> object;
    double percent = 0.0;
    float lateral = 0.0f;
  };
  std::vector<rk::Ref<rk::GameObject>> pads_;  ///< objects carrying a landing pad
  std::vector<Placed> seekPlaced_, avoidPlaced_;
  /// Something within the look-ahead window this frame, as every lane weighs it.
  struct Ahead {
    float distance;
    float lateral;
    float weight;
  };
  std::vector<Ahead> ahead_;  ///< kept between frames so the scan allocates nothing
  bool lookedAround_ = false;
  bool held_ = false;
  bool startPressed_ = false;
  bool upgradeTried_ = false;
  double resultsSince_ = -1.0;  ///< real time at which the results were first seen
  double lastTapAt_ = -1.0;
  rk::Vec2 pointer_{0.0f};
  float aimNoise_ = 0.0f;
  bool slips_ = false;  ///< this race's finish glide turns away from the pads
  float slipSide_ = 1.0f;
  double nextNoiseAt_ = 0.0;
};

}  // namespace game
