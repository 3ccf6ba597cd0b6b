/*
 * Turns the camera's data into a checked set of values and builds the race camera from it.
 * FromData reads and range-checks the tuning, with small helpers for curves, pairs and offsets.
 * BuildCameraRig then creates the rig, the camera under it and the speed lines under the camera.
 * ApplyTo hands the lens and follow values to the camera and its controller, while the lens
 * placement and the speed lines are read from the tuning by BuildCameraRig itself.
 */
#include "game/presentation/CameraRig.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/app/GameAssets.h"
#include "game/presentation/CameraController.h"
#include "game/presentation/SpeedParticleController.h"

namespace game {

namespace {

/// A curve whose every key value lies in [min, max].
rk::Curve CurveIn(const rk::DataNode& node, const std::string& key, float min, float max) {
  rk::Curve curve = rk::Curve::FromData(node.Child(key));
  if (curve.keys().empty()) node.Fail("a curve with at least one key", key);
  // Each key is tested in the negated form, so a NaN, which fails both comparisons, is refused as
  // well.
  for (const rk::Keyframe& k : curve.keys())
    if (!(k.value >= min && k.value <= max))
      node.Fail("curve values between " + std::to_string(min) + " and " + std::to_string(max), key);
  return curve;
}

/// A [min, max] pair inside [lo, hi] with min <= max.
rk::Vec2 RangeIn(const rk::DataNode& node, const std::string& key, float lo, float hi) {
  const rk::Vec2 r = node.Vec2Field(key);
  // One test covers both ends and their order: with r.x >= lo, r.x <= r.y and r.y <= hi, neither
  // value can leave the limits. For limits 0.01 and 10, the pair [0.5, 0.4] is refused for its
  // order alone.
  if (!(r.x >= lo && r.y <= hi && r.x <= r.y))
    node.Fail("[min, max] with " + std::to_string(lo) + " <= min <= max <= " + std::to_string(hi), key);
  return r;
}

/// An offset of at most `limit` units on each axis.
rk::Vec3 OffsetIn(const rk::DataNode& node, const std::string& key, float limit) {
  const rk::Vec3 v = node.Vec3Field(key);
  for (int i = 0; i < 3; ++i)
    if (!(v[i] >= -limit && v[i] <= limit)) node.Fail("[x, y, z] within +-" + std::to_string(limit), key);
  return v;
}

}  // namespace

// Reads the fields one by one into a fresh tuning, so a failure part way leaves no half-read
// result with the caller. Checks that compare two fields come after both have been read.
CameraTuning CameraTuning::FromData(const rk::DataNode& c) {
  constexpr float kRate = 1000.0f;   // follow rates per second
  constexpr float kReach = 1000.0f;  // offsets in world units
  CameraTuning t;
  t.farClipPlane = c.Float("farClipPlane", 1.0f, 100000.0f);
  t.nearClipPlane = c.Float("nearClipPlane", 0.01f, 10.0f);
  // The two ranges overlap between 1 and 10, so a near plane of 5 and a far plane of 2 would each
  // pass alone, yet leave no depth between them to draw.
  if (t.nearClipPlane >= t.farClipPlane) c.Fail("a near clip plane closer than the far one", "nearClipPlane");
  // A perspective view needs an angle strictly between 0 and 180 degrees, hence whole degrees from
  // 1 to 179.
  t.defaultFOV = c.Int("defaultFOV", 1, 179);
  t.speedFOV = c.Int("speedFOV", 1, 179);
  t.fovSmoothing = c.Float("fovSmoothing", 0.0f, kRate);
  t.hitDuration = c.Float("hitDuration", 0.0f, 10.0f);
  t.FOVHit = CurveIn(c, "FOVHit", 0.1f, 3.0f);
  t.cameraLead = c.Float("cameraLead", 0.0f, kReach);
  t.verticalPositionStrength = c.Float("verticalPositionStrength", 0.0f, 2.0f);
  t.positionSmoothing = c.Float("positionSmoothing", 0.0f, kRate);
  t.rotationSmoothing = c.Float("rotationSmoothing", 0.0f, kRate);
  t.tiltStrength = c.Float("tiltStrength", -90.0f, 90.0f);
  t.tiltSmoothing = c.Float("tiltSmoothing", 0.0f, kRate);
  t.preGameOffset = OffsetIn(c, "preGameOffset", kReach);
  t.glidingOffset = OffsetIn(c, "glidingOffset", kReach);
  t.glidingJumpOffset = OffsetIn(c, "glidingJumpOffset", kReach);
  t.postGameOffset = OffsetIn(c, "postGameOffset", kReach);
  t.flyingVerticalPositionStrength = c.Float("flyingVerticalPositionStrength", 0.0f, 10.0f);
  t.glidingPositionSmoothing = c.Float("glidingPositionSmoothing", 0.0f, kRate);
  t.glidingRotationSmoothing = c.Float("glidingRotationSmoothing", 0.0f, kRate);
  t.startDistanceWithoutPlayer = c.Float("startDistanceWithoutPlayer", 0.0f, 10000.0f);
  // The near plane's corners lie a little beyond the near distance: a lens closer than that to a
  // prop would show its inside.
  t.sceneryClearance = c.Float("sceneryClearance", 0.0f, 10.0f);
  // With a near plane of 0.3 the clearance must be at least 0.45. Raising the near plane in the
  // data may therefore mean raising the clearance too.
  if (t.sceneryClearance < t.nearClipPlane * 1.5f)
    c.Fail("a clearance of at least 1.5 times the near clip plane", "sceneryClearance");

  const rk::DataNode lens = c.Child("lens");
  t.lensPosition = OffsetIn(lens, "localPosition", 100.0f);
  t.lensLookAt = OffsetIn(lens, "lookAt", kReach);
  // BuildCameraRig makes the lens rotation from the difference of these two points, and two points
  // that coincide give no direction to look in.
  if (rk::Distance(t.lensPosition, t.lensLookAt) < 0.01f) lens.Fail("a point away from the lens", "lookAt");

  const rk::DataNode lines = c.Child("speedLines");
  // A reference into the result, so the writes below land in the tuning that is returned.
  SpeedLines& s = t.speedLines;
  s.localPosition = OffsetIn(lines, "localPosition", 100.0f);
  s.rateOverVelocity = CurveIn(lines, "rateOverVelocity", 0.0f, 10.0f);
  s.rateOverVelocityMultiplier = lines.Float("rateOverVelocityMultiplier", 0.0f, 10000.0f);
  s.lifetime = RangeIn(lines, "lifetime", 0.01f, 10.0f);
  s.speed = RangeIn(lines, "speed", 0.0f, 1000.0f);
  s.size = RangeIn(lines, "size", 0.001f, 10.0f);
  s.radius = lines.Float("radius", 0.0f, 100.0f);
  s.coneAngle = lines.Float("coneAngle", 0.0f, 89.0f);
  s.lengthScale = lines.Float("lengthScale", 0.0f, 100.0f);
  s.velocityScale = lines.Float("velocityScale", 0.0f, 10.0f);
  s.color = lines.Color("color");
  s.maxParticles = lines.Int("maxParticles", 1, 10000);
  return t;
}

// Needs a controller and a camera that already exist. A field added to the tuning for the
// controller must be copied here too, or the controller keeps its own default.
void CameraTuning::ApplyTo(CameraController& controller, rk::Camera& cam) const {
  cam.farClipPlane = farClipPlane;
  cam.nearClipPlane = nearClipPlane;
  // CameraController::Awake also sets the lens from the controller's default. Writing the same
  // value to both here leaves them equal whichever of the two runs first.
  cam.fieldOfView = static_cast<float>(defaultFOV);
  // The target starts equal to the default, so no change of view is pending when the race scene
  // opens.
  controller.defaultFOV = controller.targetFOV = defaultFOV;
  controller.speedFOV = speedFOV;
  controller.fovSmoothing = fovSmoothing;
  controller.FOVHit = FOVHit;
  controller.hitDuration = hitDuration;
  controller.cameraLead = cameraLead;
  controller.verticalPositionStrength = verticalPositionStrength;
  controller.positionSmoothing = positionSmoothing;
  controller.rotationSmoothing = rotationSmoothing;
  controller.tiltStrength = tiltStrength;
  controller.tiltSmoothing = tiltSmoothing;
  controller.preGameOffset = preGameOffset;
  controller.glidingOffset = glidingOffset;
  controller.glidingJumpOffset = glidingJumpOffset;
  controller.postGameOffset = postGameOffset;
  controller.flyingVerticalPositionStrength = flyingVerticalPositionStrength;
  controller.glidingPositionSmoothing = glidingPositionSmoothing;
  controller.glidingRotationSmoothing = glidingRotationSmoothing;
  controller.startDistanceWithoutPlayer = startDistanceWithoutPlayer;
  controller.sceneryClearance = sceneryClearance;
}

// Parents are created before their children: the rig first, then the camera object, then the speed
// lines, which hang under the camera and so move and turn with the lens.
rk::GameObject& BuildCameraRig(rk::Engine& engine, const GameAssets& assets) {
  const CameraTuning& tuning = assets.camera;
  rk::GameObject& rig = engine.CreateObject("Camera Rig");

  rk::GameObject& cameraObject = engine.CreateObject("Main Camera", &rig.transform());
  cameraObject.tag = "MainCamera";
  cameraObject.transform().SetLocalPosition(tuning.lensPosition);
  // Both points are in the rig's space, so their difference is a local direction. The struct's
  // defaults give (0, 0.5, 12) - (0, 4, -6) = (0, -3.5, 18), about 11 degrees below level.
  cameraObject.transform().SetLocalRotation(rk::LookRotation(tuning.lensLookAt - tuning.lensPosition, rk::Vec::Up));
  rk::Camera& camera = cameraObject.AddComponent<rk::Camera>();
  CameraController& controller = cameraObject.AddComponent<CameraController>();
  controller.rig = rig;
  tuning.ApplyTo(controller, camera);

  // Speed lines: a narrow cone ahead of the lens aimed back at it, so the lines open out and
  // stream past the edges of the screen.
  const CameraTuning::SpeedLines& s = tuning.speedLines;
  rk::GameObject& linesObject = engine.CreateObject("Speed Lines", &cameraObject.transform());
  linesObject.transform().SetLocalPosition(s.localPosition);
  linesObject.transform().SetLocalRotation(rk::Euler(0.0f, 180.0f, 0.0f));
  rk::ParticleSystem& lines = linesObject.AddComponent<rk::ParticleSystem>();
  lines.looping = true;
  // Nothing is emitted by time alone; the rate curve and its multiplier go to the
  // SpeedParticleController added below.
  lines.rateOverTime = 0.0f;
  // Lifetime times speed decides how far a line gets. The struct's defaults give between 0.4 * 35
  // = 14 and 0.5 * 45 = 22.5 units, against an emitter 18 units ahead, so change the three
  // together.
  lines.startLifetime = s.lifetime;
  lines.startSpeed = s.speed;
  lines.startSize = s.size;
  lines.startColor = s.color;
  lines.maxParticles = s.maxParticles;
  lines.shape = rk::ParticleSystem::Shape::Cone;
  lines.radius = s.radius;
  lines.coneAngle = s.coneAngle;
  // Simulated in the emitter's own space, so lines already in flight keep their place before the
  // lens when the camera moves or turns.
  lines.simulationSpace = rk::ParticleSystem::SimulationSpace::Local;
  lines.blendMode = rk::ParticleSystem::BlendMode::Additive;
  lines.renderMode = rk::ParticleSystem::RenderMode::Stretched;
  lines.lengthScale = s.lengthScale;
  lines.velocityScale = s.velocityScale;
  SpeedParticleController& speed = linesObject.AddComponent<SpeedParticleController>();
  speed.RateOverVelocity = s.rateOverVelocity;
  speed.RateOverVelocityMultiplier = s.rateOverVelocityMultiplier;
  return cameraObject;
}

}  // namespace game
