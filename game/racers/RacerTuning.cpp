#include "game/racers/RacerTuning.h"

#include <cmath>
#include <string>

#include "engine/core/Data.h"
#include "game/audio/AudioManager.h"

namespace game {

namespace {

constexpr float kBig = 100000.0f;

/// A [low, high] pair inside [min, max] with low <= high.
rk::Vec2 Range(const rk::DataNode& node, const std::string& key, float min, float max) {
  const rk::Vec2 r = node.Vec2Field(key);
  if (!(r.x >= min && r.y <= max && r.x <= r.y))
    node.Fail("[low, high] with " + std::to_string(min) + " <= low <= high <= " + std::to_string(max), key);
  return r;
}

rk::Curve CurveField(const rk::DataNode& node, const std::string& key) { return rk::Curve::FromData(node.Child(key)); }

EffectValues Effect(const rk::DataNode& effects, const std::string& key) {
  const rk::DataNode n = effects.Child(key);
  EffectValues e;
  e.color = n.Color("color");
  e.rate = n.Float("rate", 0.0f, 1000.0f);
  e.lifetime = n.Float("lifetime", 0.01f, 60.0f);
  e.speed = n.Float("speed", 0.0f, 1000.0f);
  e.size = n.Float("size", 0.001f, 100.0f);
  e.burst = n.Int("burst", 0, 1000);
  return e;
}

}  // namespace

RacerTuning RacerTuning::Load(const std::filesystem::path& file, const std::filesystem::path& soundTable) {
  RacerTuning r;
  const rk::DataFile data = rk::DataFile::Load(file);
  const rk::DataNode root = data.root();

  const rk::DataNode b = root.Child("body");
  KartBodyValues& body = r.body;
  body.rotationSmoothing = b.Float("rotationSmoothing", 0.0f, 1000.0f);
  body.boost = CurveField(b, "boost");
  body.boostStrength = b.Float("boostStrength", 0.0f, 1000.0f);
  body.boostDuration = b.Float("boostDuration", 0.01f, 60.0f);
  body.feverBoost = CurveField(b, "feverBoost");
  body.cartFlip = CurveField(b, "cartFlip");
  body.stunVelocity = CurveField(b, "stunVelocity");
  body.rocketImpactDuration = b.Float("rocketImpactDuration", 0.01f, 60.0f);
  body.gliderToggleScale = CurveField(b, "gliderToggleScale");
  body.gliderToggleDuration = b.Float("gliderToggleDuration", 0.01f, 10.0f);
  body.gliderOpenDelay = b.Float("gliderOpenDelay", 0.0f, 10.0f);
  body.glidingBoostVertical = CurveField(b, "glidingBoostVertical");
  body.glidingBoostVerticalMultiplier = b.Float("glidingBoostVerticalMultiplier", 0.01f, 1000.0f);
  body.flyingAcceleration = b.Float("flyingAcceleration", 0.01f, 1000.0f);
  body.glidingFinishGravity = b.Float("glidingFinishGravity", 0.0f, 1000.0f);
  body.landingDuration = b.Float("landingDuration", 0.01f, 60.0f);

  const rk::DataNode p = root.Child("player");
  PlayerValues& player = r.player;
  player.acceleration = p.Float("acceleration", 0.01f, 1000.0f);
  player.stallSeconds = p.Float("stallSeconds", 1.0f, 600.0f);
  player.startDistance = p.Float("startDistance", 0.0f, kBig);
  player.steeringStrength = p.Float("steeringStrength", 0.0f, 10000.0f);
  player.steeringAmount = p.Float("steeringAmount", 0.0f, 1000.0f);
  // The target is divided by the clamp to give the camera its steering percent.
  player.steeringPositionClamp = p.Float("steeringPositionClamp", 0.01f, 1000.0f);
  player.steeringTurnStrength = p.Float("steeringTurnStrength", 0.0f, 1000.0f);
  player.glidingStrength = p.Float("glidingStrength", 0.0f, 100000.0f);
  player.glidingSmoothing = p.Float("glidingSmoothing", 0.0f, 1000.0f);
  player.glidingTilt = p.Float("glidingTilt", -1000.0f, 1000.0f);
  player.glidingTurnStrength = p.Float("glidingTurnStrength", -1000.0f, 1000.0f);
  player.glidingJumpAccelerationMultiplier = CurveField(p, "glidingJumpAccelerationMultiplier");
  player.glidingGravity = p.Float("glidingGravity", 0.0f, 1000.0f);
  player.glidingDefaultVelocity = p.Float("glidingDefaultVelocity", 0.0f, 1000.0f);
  player.glideJump = CurveField(p, "glideJump");
  // Both divide the finish glide's jump settings.
  player.glideJumpDuration = p.Float("glideJumpDuration", 0.01f, 60.0f);
  player.glideJumpHeightMultiplier = p.Float("glideJumpHeightMultiplier", 0.01f, 1000.0f);
  player.glidingFallingGravity = p.Float("glidingFallingGravity", 0.0f, 1000.0f);
  player.killHorizontalSpeed = p.Float("killHorizontalSpeed", 0.0f, 1000.0f);
  player.feverModeKillsRequired = p.Int("feverModeKillsRequired", 1, 1000);
  player.feverModeDuration = p.Float("feverModeDuration", 0.01f, 60.0f);
  player.feverModeSpeedMltpl = p.Float("feverModeSpeedMltpl", 0.0f, 100.0f);
  player.accelerationEnginePitchMultiplier = p.Float("accelerationEnginePitchMultiplier", 0.0f, 10.0f);
  player.accelerationEnginePitchOffset = p.Float("accelerationEnginePitchOffset", -4.0f, 4.0f);
  player.accelerationEnginePitchSmoothing = p.Float("accelerationEnginePitchSmoothing", 0.0f, 1000.0f);

  const rk::DataNode o = root.Child("opponent");
  OpponentValues& opponent = r.opponent;
  opponent.startAdvantage = Range(o, "startAdvantage", 0.0f, 1.0f);
  opponent.acceleration = Range(o, "acceleration", 0.01f, 1000.0f);
  opponent.steeringClamp = o.Float("steeringClamp", 0.0f, 1000.0f);
  opponent.steeringStrength = o.Float("steeringStrength", 0.0f, 1000.0f);
  opponent.steeringMultiplier = o.Float("steeringMultiplier", 0.0f, 1000.0f);
  opponent.steeringVolatility = Range(o, "steeringVolatility", 0.0f, 1000.0f);
  opponent.randomCatchupProbability = o.Float("randomCatchupProbability", 0.0f, 1.0f);
  opponent.catchupDelay = o.Float("catchupDelay", 0.0f, 60.0f);
  opponent.catchupMaxTrackPercentRemaining = o.Float("catchupMaxTrackPercentRemaining", 0.0f, 1.0f);
  opponent.catchupCheatJumpPlayerPercentOffset = o.Float("catchupCheatJumpPlayerPercentOffset", 0.0f, 1.0f);
  opponent.catchupAccelerationMultiplier = o.Float("catchupAccelerationMultiplier", 0.0f, 100.0f);
  opponent.catchupLeadMaxLead = Range(o, "catchupLeadMaxLead", 0.0f, kBig);
  opponent.proximitySize = o.Vec3Field("proximitySize");
  if (!(opponent.proximitySize.x > 0.0f && opponent.proximitySize.y > 0.0f && opponent.proximitySize.z > 0.0f &&
        opponent.proximitySize.x < 1000.0f && opponent.proximitySize.y < 1000.0f && opponent.proximitySize.z < 1000.0f))
    o.Fail("three sizes each above 0 and below 1000", "proximitySize");
  // The knock-out bounce: directions and velocity profiles in the kart's track frame.
  auto bounded = [&o](const char* field, float limit) {
    const rk::Vec3 v = o.Vec3Field(field);
    if (!(std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit))
      o.Fail("three values each within -" + std::to_string(static_cast<int>(limit)) + " and " +
                 std::to_string(static_cast<int>(limit)),
             field);
    return v;
  };
  opponent.killBounceStrength = o.Float("killBounceStrength", 0.0f, 1000.0f);
  opponent.killBounceDirection = bounded("killBounceDirection", 1000.0f);
  opponent.killBounceDuration = o.Float("killBounceDuration", 0.01f, 60.0f);
  opponent.killBounceVelocitySlopeStart = bounded("killBounceVelocitySlopeStart", 100.0f);
  opponent.killBounceVelocitySlopeEnd = bounded("killBounceVelocitySlopeEnd", 100.0f);

  const rk::DataNode f = root.Child("virtualFinger");
  r.virtualFinger.speed = f.Float("speed", 0.0f, 100.0f);
  r.virtualFinger.deadZone = f.Float("deadZone", 0.0f, 0.99f);

  const rk::DataNode l = root.Child("looks");
  KartShapeValues& looks = r.looks;
  looks.wheelColor = l.Color("wheelColor");
  looks.gliderColor = l.Color("gliderColor");
  looks.chassisSize = l.Vec3Field("chassisSize");
  if (!(looks.chassisSize.x > 0.0f && looks.chassisSize.y > 0.0f && looks.chassisSize.z > 0.0f &&
        looks.chassisSize.x < 100.0f && looks.chassisSize.y < 100.0f && looks.chassisSize.z < 100.0f))
    l.Fail("three sizes each above 0 and below 100", "chassisSize");
  looks.wheelRadius = l.Float("wheelRadius", 0.01f, 10.0f);
  looks.wheelWidth = l.Float("wheelWidth", 0.01f, 10.0f);
  looks.tagHeight = l.Float("tagHeight", 0.0f, 100.0f);
  looks.gliderSpan = l.Float("gliderSpan", 0.01f, 100.0f);

  const rk::DataNode fx = root.Child("effects");
  r.speedTrails = Effect(fx, "speedTrails");
  r.speedUp = Effect(fx, "speedUp");
  r.speedBoost = Effect(fx, "speedBoost");
  r.smoke = Effect(fx, "smoke");
  r.fever = Effect(fx, "fever");
  r.upgrade = Effect(fx, "upgrade");
  r.waterSplash = Effect(fx, "waterSplash");
  r.debris = Effect(fx, "debris");
  r.confetti = Effect(fx, "confetti");
  r.killBounce = Effect(fx, "killBounce");
  r.killBounceFlash = Effect(fx, "killBounceFlash");
  r.bump = Effect(fx, "bump");
  r.wreck = Effect(fx, "wreck");
  const std::vector<rk::DataNode> papers = fx.Array("confettiColors", 1);
  if (papers.size() > 8) fx.Fail("one to eight colours", "confettiColors");
  for (const rk::DataNode& c : papers) r.confettiColors.push_back(c.AsColor());

  r.engineLoop = AudioManager::LoadLoop(soundTable, "Engine_Loop");
  r.thrusterLoop = AudioManager::LoadLoop(soundTable, "Thruster_Loop");
  return r;
}

}  // namespace game
