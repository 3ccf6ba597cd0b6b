/*
 * Converts points between world, viewport and screen space from the object's position and
 * rotation, the vertical field of view and the aspect ratio. Screen conversions go through
 * viewport space, with z carried along unchanged as the camera-space depth. OnEnable and OnDisable
 * keep the render registry's camera list current, and main picks from that list.
 */
#include "engine/render/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

float Camera::aspect() const {
  if (aspectOverride_ > 0.0f) return aspectOverride_;
  const int w = pixelWidth(), h = pixelHeight();
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

int Camera::pixelWidth() const { return gameObject().engine().screen().width; }
int Camera::pixelHeight() const { return gameObject().engine().screen().height; }

Mat4 Camera::cameraToWorldMatrix() const {
  // Scale of the camera's object never distorts the view.
  return glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
}

Mat4 Camera::worldToCameraMatrix() const {
  // Undoes cameraToWorldMatrix in reverse order: first the translation, then the rotation, whose
  // conjugate is its inverse because it is a unit quaternion.
  return glm::mat4_cast(glm::conjugate(transform().rotation())) * glm::translate(Mat4(1.0f), -transform().position());
}

Mat4 Camera::projectionMatrix() const {
  // Left-handed: camera space +z goes into the screen and keeps its sign as the clip w.
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 cam = worldToCameraMatrix() * Vec4(world, 1.0f);
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  // Pinhole projection; the clip-space divide, written out so depth 0 does not divide by zero.
  const float z = cam.z;
  // Keeps the sign of z, so a point just behind the camera is still divided by a negative depth.
  const float safeZ = std::fabs(z) < 1e-6f ? (z < 0.0f ? -1e-6f : 1e-6f) : z;
  // At 90 degrees tanHalf is 1, so with aspect 2 a camera-space point at x 5, z 10 gives ndcX 0.25
  // and viewport x 0.625.
  const float ndcX = cam.x / (safeZ * tanHalf * aspect());
  const float ndcY = cam.y / (safeZ * tanHalf);
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float z = viewport.z;
  // Inverts the pinhole projection by multiplying by the depth; at z 0 every viewport point lands
  // on the camera's own position.
  const Vec3 cam{(viewport.x * 2.0f - 1.0f) * z * tanHalf * aspect(), (viewport.y * 2.0f - 1.0f) * z * tanHalf, z};
  return Vec3(cameraToWorldMatrix() * Vec4(cam, 1.0f));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  // A screen of zero size counts as one pixel, which avoids a division by zero.
  const float w = static_cast<float>(std::max(pixelWidth(), 1));
  const float h = static_cast<float>(std::max(pixelHeight(), 1));
  return {screen.x / w, screen.y / h, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vec3 Camera::ScreenPointToDirection(const Vec2& screen) const {
  // Depth 1 just picks a point on the ray; normalizing removes its distance.
  return Normalized(ScreenToWorldPoint(Vec3(screen, 1.0f)) - transform().position());
}

Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  const auto& cams = allCameras();
  for (Camera* c : cams)
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  for (Camera* c : cams)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Engine::Get().System<RenderRegistry>().cameras; }

void Camera::OnEnable() { gameObject().engine().System<RenderRegistry>().Add(this); }
void Camera::OnDisable() { gameObject().engine().System<RenderRegistry>().Remove(this); }

}  // namespace rk
