/*
 * Bounds the camera settings read from data, then turns them into scene objects. FromData hands
 * the record to rk::ReadRecord, and the Visit methods name each field with the range or rule it
 * must keep. BuildCameraRig then creates the rig, the camera under it and the emitter under the
 * camera, and has ApplyTo fill in the camera and its controller.
 */
#include "game/presentation/camera/CameraRig.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/app/GameAssets.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/SpeedParticleController.h"

namespace game {

void CameraTuning::Lens::Visit(rk::FieldVisitor& v) {
  v.Field("localPosition", localPosition, {-100.0f, 100.0f});
  v.Field("lookAt", lookAt, {-1000.0f, 1000.0f});
  // BuildCameraRig aims the lens along lookAt minus localPosition, and two points in the same
  // place would give it no direction.
  v.Rule(rk::Distance(localPosition, lookAt) >= 0.01f, "lookAt", "a point away from the lens");
}

void CameraTuning::SpeedLines::Visit(rk::FieldVisitor& v) {
  v.Field("localPosition", localPosition, {-100.0f, 100.0f});
  v.Field("rateOverVelocity", rateOverVelocity, {0.0f, 10.0f});
  v.Field("rateOverVelocityMultiplier", rateOverVelocityMultiplier, {0.0f, 10000.0f});
  v.Span("lifetime", lifetime, {0.01f, 10.0f});
  v.Span("speed", speed, {0.0f, 1000.0f});
  v.Span("size", size, {0.001f, 10.0f});
  v.Field("radius", radius, {0.0f, 100.0f});
  v.Field("coneAngle", coneAngle, {0.0f, 89.0f});
  v.Field("lengthScale", lengthScale, {0.0f, 100.0f});
  v.Field("velocityScale", velocityScale, {0.0f, 10.0f});
  v.Field("color", color);
  v.Field("maxParticles", maxParticles, {1.0f, 10000.0f});
}

void CameraTuning::Visit(rk::FieldVisitor& v) {
  v.Field("farClipPlane", farClipPlane, {1.0f, 100000.0f});
  v.Field("nearClipPlane", nearClipPlane, {0.01f, 10.0f});
  v.Rule(nearClipPlane < farClipPlane, "nearClipPlane", "a near clip plane closer than the far one");
  // The chase fields sit at this same level, not in a nested record like the lens, and are visited
  // before the rule below needs sceneryClearance. With the default near plane of 0.3 that rule
  // asks for a clearance of at least 0.45.
  chase.Visit(v);
  // The near plane's corners lie a little beyond the near distance: a lens closer than that to a
  // prop would show its inside.
  v.Rule(chase.sceneryClearance >= nearClipPlane * 1.5f, "sceneryClearance",
         "a clearance of at least 1.5 times the near clip plane");
  v.Record("lens", lens);
  v.Record("speedLines", speedLines);
}

CameraTuning CameraTuning::FromData(const rk::DataNode& root) { return rk::ReadRecord<CameraTuning>(root); }

void CameraTuning::ApplyTo(CameraController& controller, rk::Camera& cam) const {
  cam.farClipPlane = farClipPlane;
  cam.nearClipPlane = nearClipPlane;
  cam.fieldOfView = static_cast<float>(chase.defaultFOV);
  // Assigns only the controller's ChaseCameraTuning part; whatever else it holds keeps its value.
  static_cast<ChaseCameraTuning&>(controller) = chase;
  controller.targetFOV = chase.defaultFOV;
}

rk::GameObject& BuildCameraRig(rk::Engine& engine, const GameAssets& assets) {
  const CameraTuning& tuning = assets.camera;
  rk::GameObject& rig = engine.CreateObject("Camera Rig");

  rk::GameObject& cameraObject = engine.CreateObject("Main Camera", &rig.transform());
  cameraObject.tag = "MainCamera";
  cameraObject.transform().SetLocalPosition(tuning.lens.localPosition);
  // Both points are in rig space, so their difference gives a local rotation. With the defaults it
  // is (0, -3.5, 18), about 11 degrees below level.
  cameraObject.transform().SetLocalRotation(rk::LookRotation(tuning.lens.lookAt - tuning.lens.localPosition, rk::Vec::Up));
  rk::Camera& camera = cameraObject.AddComponent<rk::Camera>();
  CameraController& controller = cameraObject.AddComponent<CameraController>();
  controller.rig = rig;
  tuning.ApplyTo(controller, camera);

  // Speed lines: a narrow cone ahead of the lens aimed back at it, so the lines open out and
  // stream past the edges of the screen.
  const CameraTuning::SpeedLines& s = tuning.speedLines;
  rk::GameObject& linesObject = engine.CreateObject("Speed Lines", &cameraObject.transform());
  linesObject.transform().SetLocalPosition(s.localPosition);
  // With the defaults a line travels between 35 * 0.4 = 14 and 45 * 0.5 = 22.5 units in its life,
  // so the faster ones can pass the lens 18 units away.
  linesObject.transform().SetLocalRotation(rk::Euler(0.0f, 180.0f, 0.0f));
  rk::ParticleSystem& lines = linesObject.AddComponent<rk::ParticleSystem>();
  lines.looping = true;
  // Time alone emits nothing; the rate curve and its multiplier go to the SpeedParticleController
  // below.
  lines.rateOverTime = 0.0f;
  lines.startLifetime = s.lifetime;
  lines.startSpeed = s.speed;
  lines.startSize = s.size;
  lines.startColor = s.color;
  lines.maxParticles = s.maxParticles;
  lines.shape = rk::ParticleSystem::Shape::Cone;
  lines.radius = s.radius;
  lines.coneAngle = s.coneAngle;
  // Local simulation carries live lines along with the camera instead of leaving them behind in
  // the world.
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
