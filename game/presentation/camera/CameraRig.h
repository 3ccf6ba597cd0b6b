#pragma once
// The race camera rig: a rig transform the chase camera moves, the camera under it, and the
// speed lines in front of the lens; with its tuning from assets/camera.json.
#include "engine/core/Curve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/MeshData.h"
#include "engine/math/Math.h"
#include "game/presentation/camera/CameraController.h"

namespace rk {
class Camera;
class DataNode;
class Engine;
class GameObject;
}  // namespace rk

namespace game {

struct GameAssets;

/// assets/camera.json: the lens's clip planes, the chase camera's values (its top level, read
/// straight into the record the controller holds), where the lens sits on the rig, and the
/// speed lines.
struct CameraTuning {
  float farClipPlane = 1500.0f;
  float nearClipPlane = 0.3f;
  ChaseCameraTuning chase;

  /// Where the lens sits on the rig and the rig-space point it looks at: behind and above the
  /// kart, aimed down the road, so the kart sits low in a portrait frame.
  struct Lens {
    rk::Vec3 localPosition{0.0f, 4.0f, -6.0f};
    rk::Vec3 lookAt{0.0f, 0.5f, 12.0f};
    void Visit(rk::FieldVisitor& v);
  } lens;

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
    void Visit(rk::FieldVisitor& v);
  } speedLines;

  void Visit(rk::FieldVisitor& v);
  /// Throws rk::DataError naming the file and field for a missing, unknown or out-of-range value.
  [[nodiscard]] static CameraTuning FromData(const rk::DataNode& root);
  /// Gives a camera controller (and its camera's lens) these values.
  void ApplyTo(CameraController& controller, rk::Camera& camera) const;
};

/// Builds the race scene's camera rig in the scene (rig, "Main Camera" with its controller, the
/// speed lines) and returns the camera's object.
rk::GameObject& BuildCameraRig(rk::Engine& engine, const GameAssets& assets);

}  // namespace game
