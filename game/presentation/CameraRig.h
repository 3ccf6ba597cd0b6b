#pragma once
// The race camera rig: a rig transform the chase camera moves, the camera under it, and the
// speed lines in front of the lens; with its tuning from assets/camera.json.
#include "engine/core/Curve.h"
#include "engine/core/MeshData.h"
#include "engine/math/Math.h"

namespace rk {
class Camera;
class DataNode;
class Engine;
class GameObject;
}  // namespace rk

namespace game {

class CameraController;
struct GameAssets;

/// The race camera's lens, follow rates, offsets and speed lines, from assets/camera.json.
struct CameraTuning {
  float farClipPlane = 1500.0f;
  float nearClipPlane = 0.3f;
  int defaultFOV = 60;
  int speedFOV = 72;
  float fovSmoothing = 4.0f;
  rk::Curve FOVHit = rk::Curve::Constant(1.0f);
  float hitDuration = 0.3f;
  float cameraLead = 12.0f;
  float verticalPositionStrength = 0.7f;
  float positionSmoothing = 8.0f;
  float rotationSmoothing = 6.0f;
  float tiltStrength = 2.0f;
  float tiltSmoothing = 4.0f;
  rk::Vec3 preGameOffset{0.0f};
  rk::Vec3 glidingOffset{0.0f};
  rk::Vec3 glidingJumpOffset{0.0f};
  rk::Vec3 postGameOffset{0.0f};
  float flyingVerticalPositionStrength = 1.0f;
  float glidingPositionSmoothing = 4.0f;
  float glidingRotationSmoothing = 4.0f;
  float startDistanceWithoutPlayer = 0.0f;
  float sceneryClearance = 0.0f;  ///< how far the lens keeps from every prop's box
  /// Where the lens sits on the rig and the rig-space point it looks at: behind and above the
  /// kart, aimed down the road, so the kart sits low in a portrait frame.
  rk::Vec3 lensPosition{0.0f, 4.0f, -6.0f};
  rk::Vec3 lensLookAt{0.0f, 0.5f, 12.0f};

  struct SpeedLines {
    rk::Vec3 localPosition{0.0f, 0.0f, 18.0f};  ///< emitter ahead of the lens, aimed back at it
    rk::Curve rateOverVelocity;                 ///< over kart speed / reference speed
    float rateOverVelocityMultiplier = 0.0f;
    rk::Vec2 lifetime{0.4f, 0.5f};
    rk::Vec2 speed{35.0f, 45.0f};
    rk::Vec2 size{0.05f, 0.08f};
    float radius = 1.0f;
    float coneAngle = 18.0f;
    float lengthScale = 2.0f;
    float velocityScale = 0.08f;
    rk::Color color{1.0f};
    int maxParticles = 200;
  } speedLines;

  /// Throws rk::DataError naming the file and field for a missing or out-of-range value.
  [[nodiscard]] static CameraTuning FromData(const rk::DataNode& root);
  /// Gives a camera controller (and its camera's lens) these values.
  void ApplyTo(CameraController& controller, rk::Camera& camera) const;
};

/// Builds the race scene's camera rig in the scene (rig, "Main Camera" with its controller, the
/// speed lines) and returns the camera's object.
rk::GameObject& BuildCameraRig(rk::Engine& engine, const GameAssets& assets);

}  // namespace game
