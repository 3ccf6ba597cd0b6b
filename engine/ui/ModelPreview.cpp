/*
 * Draws a 3D subject into the pixels its UI rectangle covers. Awake and SetSubject list the
 * subject among the render registry's preview roots, and OnDestroy takes it off again. Render gets
 * the pixel rectangle, builds a view with its aspect and hands both to the renderer. registered_
 * remembers the listed root separately, since subject() may already name another one when the old
 * entry has to go.
 */
#include "engine/ui/ModelPreview.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>

#include "engine/render/RenderRegistry.h"

namespace rk {

void ModelPreview::Awake() {
  Graphic::Awake();
  Register();
}

void ModelPreview::OnDestroy() { Unregister(); }

void ModelPreview::SetSubject(GameObject* subject) {
  subject_ = subject ? Ref<GameObject>(*subject) : Ref<GameObject>();
  Register();
}

GameObject& ModelPreview::subject() const { return subject_ ? *subject_ : gameObject(); }

void ModelPreview::Register() {
  // Removing the old entry first lets Awake and SetSubject both call this without listing the
  // subject twice.
  Unregister();
  GameObject& s = subject();
  if (s.isTemplate()) return;  // a template's model is never on screen
  s.engine().System<RenderRegistry>().previewRoots.emplace_back(s);
  registered_.root = s;
}

void ModelPreview::Unregister() {
  GameObject* r = registered_.root.Get();
  registered_.root = Ref<GameObject>();
  auto& roots = gameObject().engine().System<RenderRegistry>().previewRoots;
  // Entries whose object is gone are swept out as well.
  std::erase_if(roots, [r](const Ref<GameObject>& e) { return !e || e.Get() == r; });
}

void ModelPreview::Populate(UiMesh& mesh, float /*alpha*/) {
  // Drawn by the canvas renderer at this point of the draw order; the quads around it must not
  // merge across it.
  mesh.Break();
}

std::array<int, 4> ModelPreview::PixelRect() const {
  const std::array<Vec3, 4> c = rectTransform().worldCorners();
  float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const Screen& screen = gameObject().engine().screen();
  // Rounding outwards keeps partly covered pixels: 10.4 to 20.2 becomes x 10, width 11. A
  // rectangle wholly off screen collapses to zero size, which Render skips.
  const int ix0 = std::clamp(static_cast<int>(std::floor(x0)), 0, screen.width);
  const int iy0 = std::clamp(static_cast<int>(std::floor(y0)), 0, screen.height);
  const int ix1 = std::clamp(static_cast<int>(std::ceil(x1)), 0, screen.width);
  const int iy1 = std::clamp(static_cast<int>(std::ceil(y1)), 0, screen.height);
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

Renderer::View ModelPreview::ViewFor(float aspect) const {
  const Transform& t = subject().transform();
  const Vec3 ls = t.lossyScale();
  // Distance and clip planes follow the largest scale, so a subject scaled by 2 is seen from 20
  // units instead of 10. The floor avoids a zero scale.
  const float scale = std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z), 1e-6f});
  const float length = glm::length(viewDirection);
  const Vec3 dir = length > 1e-6f ? viewDirection / length : Vec::Forward;
  Renderer::View v;
  // Looking almost straight up or down, Up is nearly parallel to the view and cannot fix its roll.
  v.rotation = LookRotation(dir, std::fabs(dir.y) > 0.999f ? Vec::Forward : Vec::Up);
  v.position = t.position() - dir * distance * scale;
  const float nearPlane = std::max(nearClip, 1e-4f) * scale;
  // Keeps the depth range from being empty: near 0.1 and far 0.05 at scale 1 give far 0.2.
  const float farPlane = std::max(farClip * scale, nearPlane * 2.0f);
  v.projection = glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, std::max(aspect, 1e-3f), nearPlane, farPlane);
  v.clearFlags = clearFlags;
  v.backgroundColor = backgroundColor;
  return v;
}

void ModelPreview::Render(Renderer& renderer) const {
  const auto [x, y, w, h] = PixelRect();
  // Also keeps a zero height out of the aspect division.
  if (w <= 0 || h <= 0) return;
  renderer.RenderPreview(ViewFor(static_cast<float>(w) / static_cast<float>(h)), subject(), x, y, w, h);
}

}  // namespace rk
