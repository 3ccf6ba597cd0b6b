#pragma once
/// A perspective view of the scene, and the conversions between world, screen and viewport.
///
/// The camera looks along its object's +z with +y up and +x to the right (left-handed).
/// Screen points are in pixels with the origin at the bottom-left; viewport points in 0..1.
/// In both, z is the distance in front of the camera along its forward axis. The conversions are
/// plain maths over the engine's screen size, so they work without a GPU.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/MeshData.h"

namespace rk {

class Camera : public Component {
  RK_COMPONENT(Camera)
 public:
  enum class ClearFlags {
    Skybox,      ///< the render settings' sky (or their clear colour when there is none)
    SolidColor,  ///< backgroundColor
    DepthOnly,   ///< keep the colour of cameras drawn before
    Nothing,
  };

  float fieldOfView = 60.0f;   ///< vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;          ///< cameras draw in increasing depth
  LayerMask cullingMask = kAllLayers;

  /// Width / height: the screen's unless set.
  [[nodiscard]] float aspect() const;
  void SetAspect(float a) { aspectOverride_ = a; }
  void ResetAspect() { aspectOverride_ = 0.0f; }
  [[nodiscard]] int pixelWidth() const;
  [[nodiscard]] int pixelHeight() const;

  [[nodiscard]] Mat4 worldToCameraMatrix() const;
  [[nodiscard]] Mat4 cameraToWorldMatrix() const;
  /// Camera space to clip space (depth -1..1 between the clip planes).
  [[nodiscard]] Mat4 projectionMatrix() const;

  [[nodiscard]] Vec3 WorldToScreenPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 WorldToViewportPoint(const Vec3& world) const;
  /// (x, y) in pixels and z the distance in front of the camera.
  [[nodiscard]] Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  [[nodiscard]] Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  [[nodiscard]] Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  [[nodiscard]] Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  /// Unit direction, in world space, of the ray from the camera through a screen pixel.
  [[nodiscard]] Vec3 ScreenPointToDirection(const Vec2& screen) const;

  /// The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  [[nodiscard]] static Camera* main();
  /// Every enabled camera of the current engine, in enable order.
  [[nodiscard]] static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float aspectOverride_ = 0.0f;
};

}  // namespace rk
