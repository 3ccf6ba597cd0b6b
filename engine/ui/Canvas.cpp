#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"

namespace rk {
namespace {

struct Registry {
  std::vector<Ref<Canvas>> canvases;
  std::uint64_t nextOrder = 1;
};

Registry& Canvases() {
  static Registry r;
  return r;
}

void Unregister(const Canvas* c) {
  auto& list = Canvases().canvases;
  std::erase_if(list, [c](const Ref<Canvas>& r) { return !r || r.Get() == c; });
}

void Collect(const Transform& t, float alpha, bool blocks, std::vector<CanvasGraphic>& out) {
  const GameObject& go = t.gameObject();
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) {
      alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    }
  }
  for (const auto& c : go.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
      out.push_back(CanvasGraphic{g, alpha, blocks});
  for (const Transform* child : t.children()) Collect(*child, alpha, blocks, out);
}

}  // namespace

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() {
  Unregister(this);
  enableOrder_ = Canvases().nextOrder++;
  Canvases().canvases.emplace_back(this);
}

void Canvas::OnDisable() { Unregister(this); }
void Canvas::OnDestroy() { Unregister(this); }

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

void Canvas::RootCanvases(const Engine& engine, std::vector<Canvas*>& out) {
  out.clear();
  for (const Ref<Canvas>& r : Canvases().canvases) {
    Canvas* c = r.Get();
    if (!c || &c->gameObject().engine() != &engine || c->gameObject().isTemplate()) continue;
    if (c->renderMode == RenderMode::ScreenSpaceOverlay && c->isActiveAndEnabled() && c->isRootCanvas())
      out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableOrder_ < b->enableOrder_;
  });
}

void Canvas::WorldCanvases(const Engine& engine, std::vector<Canvas*>& out) {
  out.clear();
  for (const Ref<Canvas>& r : Canvases().canvases) {
    Canvas* c = r.Get();
    if (!c || &c->gameObject().engine() != &engine || c->gameObject().isTemplate()) continue;
    if (c->renderMode == RenderMode::WorldSpace && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
}

Camera* Canvas::viewCamera() const {
  if (Camera* c = worldCamera.Get(); c && c->isActiveAndEnabled()) return c;
  return Camera::main();
}

void Canvas::ForceUpdateCanvases(Engine& engine) {
  static std::vector<Canvas*> canvases;  // reused every frame; layout never re-enters this
  RootCanvases(engine, canvases);
  for (Canvas* c : canvases) c->UpdateLayout(engine.screen());
  WorldCanvases(engine, canvases);
  for (Canvas* c : canvases) c->UpdateLayout(engine.screen());
}

void Canvas::UpdateLayout(const Screen& screen) {
  RectTransform& rt = RectTransform::Ensure(gameObject());
  if (renderMode == RenderMode::WorldSpace) {
    // Placed and sized by whoever made it; only what lies below follows the layout.
    scaleFactor_ = 1.0f;
    LayoutRebuilder::RebuildTree(rt);
    rt.ApplySubtree();
    return;
  }
  const auto* scaler = gameObject().GetComponent<CanvasScaler>();
  const float s = scaler && scaler->enabled() ? scaler->ScaleFor(screen.width, screen.height) : 1.0f;
  scaleFactor_ = s;
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);

  Transform& t = transform();
  const Vec3 centre(w * 0.5f, h * 0.5f, 0.0f);
  if (t.parent())
    t.SetPositionAndRotation(centre, kIdentity);
  else {
    t.SetLocalPosition(centre);
    t.SetLocalRotation(kIdentity);
  }
  t.SetLocalScale(Vec3(s));
  if (rt.pivot() != Vec2(0.5f)) rt.SetPivot(Vec2(0.5f));
  if (rt.anchorMin() != Vec2(0.5f) || rt.anchorMax() != Vec2(0.5f)) rt.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  const Vec2 size(w / s, h / s);
  if (rt.sizeDelta() != size) rt.SetSizeDelta(size);
  LayoutRebuilder::RebuildTree(rt);
  rt.ApplySubtree();
}

void Canvas::CollectGraphics(std::vector<CanvasGraphic>& out) const {
  if (!gameObject().activeInHierarchy()) return;
  Collect(transform(), 1.0f, true, out);
}

}  // namespace rk
