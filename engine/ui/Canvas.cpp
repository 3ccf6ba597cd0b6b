#include "engine/ui/Canvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/core/FloatBits.h"

namespace rk {

/// What the layout reads, as words compared exactly (floats by their bits: a value that is
/// only equal as a number, 0 against -0, costs one layout more, never one less). A Writer
/// writes the words down; a Checker checks them against words written before, stopping at the
/// first change.
template <typename Sink>
struct Words {
  void Flag(bool b) { self().Word(b ? 1u : 0u); }
  void Number(float f) { self().Word(FloatBits(f)); }
  void Pair(const Vec2& v) {
    self().Word(std::uint64_t{FloatBits(v.x)} << 32 | FloatBits(v.y));
  }
  void Pointer(const void* p) { self().Word(reinterpret_cast<std::uintptr_t>(p)); }
  void String(const std::string& s) {
    self().Word(s.size());
    for (std::size_t i = 0; i < s.size() && !self().changed(); i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, s.data() + i, std::min<std::size_t>(8, s.size() - i));
      self().Word(w);
    }
  }

 private:
  Sink& self() { return static_cast<Sink&>(*this); }
};

class LayoutInputs::Writer : public Words<Writer> {
 public:
  explicit Writer(std::vector<std::uint64_t>& out) : out_(out) { out.clear(); }
  void Word(std::uint64_t w) { out_.push_back(w); }
  [[nodiscard]] static bool changed() { return false; }

 private:
  std::vector<std::uint64_t>& out_;
};

class LayoutInputs::Checker : public Words<Checker> {
 public:
  explicit Checker(const std::vector<std::uint64_t>& expected)
      : next_(expected.data()), end_(expected.data() + expected.size()) {}
  void Word(std::uint64_t w) {
    if (same_) same_ = next_ != end_ && *next_++ == w;
  }
  /// A change was found (the rest need not be looked at).
  [[nodiscard]] bool changed() const { return !same_; }
  /// At the end: every word matched and none is missing.
  [[nodiscard]] bool unchanged() const { return same_ && next_ == end_; }

 private:
  const std::uint64_t* next_;
  const std::uint64_t* end_;
  bool same_ = true;
};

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

std::uint64_t fullLayoutCount = 0;

/// A rectangle's own shape: what its children and its own placement are worked out from.
void Shape(auto& in, const RectTransform& rt) {
  in.Pair(rt.anchorMin());
  in.Pair(rt.anchorMax());
  in.Pair(rt.pivot());
  in.Pair(rt.sizeDelta());
}

/// What a component is to the layout, looked up by its class in a small table: the walk below
/// meets every component of every rectangle each frame, too often for a checked cast each time.
enum class Kind : std::uint8_t { Other, Rect, Fitter, Group, Element, Fade, Label, Image, OtherGraphic };

[[nodiscard]] bool IsGraphic(Kind k) { return k == Kind::Label || k == Kind::Image || k == Kind::OtherGraphic; }

struct KindSlot {
  const void* key = nullptr;
  Kind kind = Kind::Other;
};
std::array<KindSlot, 256> kindSlots;  // main thread only, like the rest of the engine

[[gnu::noinline]] Kind LearnKind(Component& c, KindSlot& slot) {
  const void* key = c.TypeKey();
  Kind kind = Kind::Other;
  if (key == &kTypeTag<RectTransform>) kind = Kind::Rect;
  else if (ComponentCast<CanvasGroup>(&c)) kind = Kind::Fade;
  else if (ComponentCast<ContentSizeFitter>(&c)) kind = Kind::Fitter;
  else if (ComponentCast<LayoutGroup>(&c)) kind = Kind::Group;
  else if (ComponentCast<LayoutElement>(&c)) kind = Kind::Element;
  else if (key == &kTypeTag<Text>) kind = Kind::Label;
  else if (key == &kTypeTag<UiImage>) kind = Kind::Image;
  else if (ComponentCast<Graphic>(&c)) kind = Kind::OtherGraphic;
  slot = KindSlot{key, kind};
  return kind;
}

inline Kind KindOf(Component& c) {
  const void* key = c.TypeKey();
  const auto k = reinterpret_cast<std::uintptr_t>(key);
  KindSlot& slot = kindSlots[(k ^ (k >> 8)) & 255u];
  return slot.key == key ? slot.kind : LearnKind(c, slot);
}

void GraphicInputs(auto& in, const Component& c, Kind kind) {
  const auto& g = static_cast<const Graphic&>(c);
  in.Pointer(&g);
  in.Flag(g.enabled());
  if (!g.enabled()) return;
  if (kind == Kind::Label) {
    const auto& t = static_cast<const Text&>(g);
    in.String(t.text);
    in.Number(t.fontSize);
    in.Number(t.minFontSize);
    in.Pointer(t.font.get());
    in.Number(t.lineSpacing);
    in.Flag(t.richText);
    in.Flag(t.wrap);
  } else if (kind == Kind::Image) {
    const auto& image = static_cast<const UiImage&>(g);
    in.Pointer(image.sprite.get());
    if (image.sprite) in.Pair(image.sprite->size);
  } else {
    in.Pair(g.preferredSize());
  }
}

void Fitter(auto& in, const ContentSizeFitter* fitter) {
  in.Pointer(fitter);
  if (!fitter) return;
  in.Flag(fitter->enabled());
  in.Word(static_cast<std::uint64_t>(fitter->horizontalFit) << 8 | static_cast<std::uint64_t>(fitter->verticalFit));
}

void Group(auto& in, const LayoutGroup* group) {
  in.Pointer(group);
  if (!group) return;
  in.Flag(group->enabled());
  in.Pair({group->padding.left, group->padding.right});
  in.Pair({group->padding.top, group->padding.bottom});
  in.Number(group->spacing);
  in.Word(static_cast<std::uint64_t>(group->childAlignment));
  in.Word((group->childControlWidth ? 1u : 0u) | (group->childControlHeight ? 2u : 0u) |
          (group->childForceExpandWidth ? 4u : 0u) | (group->childForceExpandHeight ? 8u : 0u) |
          (group->reverseArrangement ? 16u : 0u) | (group->vertical() ? 32u : 0u));
}

void Element(auto& in, const LayoutElement* element) {
  in.Pointer(element);
  if (!element) return;
  in.Flag(element->enabled());
  in.Flag(element->ignoreLayout);
  in.Pair({element->minWidth, element->minHeight});
  in.Pair({element->preferredWidth, element->preferredHeight});
  in.Pair({element->flexibleWidth, element->flexibleHeight});
}

void Collect(const Transform& t, float alpha, bool blocks, std::vector<CanvasGraphic>& out) {
  const GameObject& go = t.gameObject();
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    if (KindOf(*c) != Kind::Fade) continue;
    if (auto* g = static_cast<const CanvasGroup*>(c.get()); g->enabled()) {
      alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    }
  }
  for (const auto& c : go.components())
    if (IsGraphic(KindOf(*c)))
      if (auto* g = static_cast<Graphic*>(c.get()); g->enabled()) out.push_back(CanvasGraphic{g, alpha, blocks});
  for (const Transform* child : t.children()) Collect(*child, alpha, blocks, out);
}

/// The rectangle the layout finds on an object: the first one.
RectTransform* RectOf(const GameObject& go) {
  for (const auto& c : go.components())
    if (KindOf(*c) == Kind::Rect) return static_cast<RectTransform*>(c.get());
  return nullptr;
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
  // A canvas the pointer passes through (every world canvas too) is only ever laid out to be drawn.
  const bool presenting = engine.presenting();
  for (Canvas* c : canvases)
    if (presenting || c->catchesPointer) c->UpdateLayoutWhenChanged(engine.screen());
  if (!presenting) return;
  WorldCanvases(engine, canvases);
  for (Canvas* c : canvases) c->UpdateLayoutWhenChanged(engine.screen());
}

std::uint64_t Canvas::fullLayouts() { return fullLayoutCount; }

template <typename Sink>
void Canvas::VisitLayoutInputs(const Screen& screen, Sink& in, std::vector<RectTransform*>& moved) const {
  moved.clear();
  RectTransform* found = RectOf(gameObject());
  RectTransform& root = found ? *found : RectTransform::Ensure(gameObject());
  const bool world = renderMode == RenderMode::WorldSpace;
  in.Flag(world);
  if (!world) {
    // The root is fitted to the screen: the screen, the scale and the pose it is given.
    const auto* scaler = gameObject().GetComponent<CanvasScaler>();
    in.Pointer(scaler);
    if (scaler) {
      in.Flag(scaler->enabled());
      in.Word(static_cast<std::uint64_t>(scaler->uiScaleMode));
      in.Pair(scaler->referenceResolution);
      in.Pair({scaler->matchWidthOrHeight, scaler->scaleFactor});
    }
    in.Word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(screen.width)) << 32 |
            static_cast<std::uint32_t>(screen.height));
    const Screen::Insets& safe = screen.safeArea;
    in.Word(static_cast<std::uint64_t>(static_cast<std::uint16_t>(safe.left)) << 48 |
            static_cast<std::uint64_t>(static_cast<std::uint16_t>(safe.right)) << 32 |
            static_cast<std::uint64_t>(static_cast<std::uint16_t>(safe.top)) << 16 |
            static_cast<std::uint16_t>(safe.bottom));
    const Transform& t = transform();
    in.Pointer(t.parent());
    if (t.parent()) in.Word(t.parent()->version());
    const Vec3& p = t.localPosition();
    const Quat& q = t.localRotation();
    const Vec3& s = t.localScale();
    in.Pair({p.x, p.y});
    in.Pair({p.z, q.w});
    in.Pair({q.x, q.y});
    in.Pair({q.z, s.x});
    in.Pair({s.y, s.z});
  }
  // The root is anchored in whatever rectangles it hangs under.
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    const RectTransform* p = RectOf(t->gameObject());
    if (!p) break;
    in.Pointer(p);
    Shape(in, *p);
  }

  // Every rectangle the layout visits, parents before children. A rectangle moved through its
  // Transform is placed again from where it was moved to, which only its own placement reads,
  // unless a layout group places it (or it is the screen canvas's root, placed on the screen).
  struct Walk {
    Sink& in;
    std::vector<RectTransform*>& moved;
    void Node(RectTransform& rt, bool placed) {
      if (in.changed()) return;
      const GameObject& go = rt.gameObject();
      in.Pointer(&go);
      in.Flag(go.activeSelf());
      Shape(in, rt);
      if (placed) {
        const Vec3& lp = rt.transform().localPosition();
        in.Pair(rt.anchoredPosition_);
        in.Pair(rt.written_);
        in.Flag(rt.synced_);
        in.Pair({lp.x, lp.y});
      } else if (rt.MovedSinceWrite()) {
        moved.push_back(&rt);
      }
      const auto& children = rt.transform().children();
      // The layout neither sizes, arranges nor places anything below an inactive rectangle:
      // its activation changes the flag above, and the layout then takes it in.
      if (!go.activeSelf()) return;
      // The graphics in order, and whether the layout settings the layout looks up are there
      // (then looked up as the layout does).
      bool fitter = false, group = false, element = false;
      for (const auto& c : go.components()) {
        switch (const Kind kind = KindOf(*c)) {
          case Kind::Fitter: fitter = true; break;
          case Kind::Group: group = true; break;
          case Kind::Element: element = true; break;
          case Kind::Label:
          case Kind::Image:
          case Kind::OtherGraphic: GraphicInputs(in, *c, kind); break;
          default: break;
        }
      }
      Fitter(in, fitter ? go.GetComponent<ContentSizeFitter>() : nullptr);
      const LayoutGroup* layoutGroup = group ? go.GetComponent<LayoutGroup>() : nullptr;
      Group(in, layoutGroup);
      Element(in, element ? go.GetComponent<LayoutElement>() : nullptr);
      const bool places = layoutGroup && layoutGroup->enabled();
      in.Word(children.size());
      for (Transform* child : children) {
        RectTransform* c = RectOf(child->gameObject());
        in.Pointer(c);
        if (c) Node(*c, places);
      }
    }
  };
  Walk{in, moved}.Node(root, !world);
}

void Canvas::UpdateLayoutWhenChanged(const Screen& screen) {
  // Reused on every call; layout never re-enters this.
  static std::vector<RectTransform*> moved;
  static std::vector<std::uint64_t> before;
  if (layoutSettled_) {
    LayoutInputs::Checker check(layoutInputs_);
    VisitLayoutInputs(screen, check, moved);
    if (check.unchanged()) {
      // A layout would find everything where it left it, apart from the rectangles moved
      // since: it would place those again from where they were moved to, and nothing else.
      for (RectTransform* rt : moved) rt->Apply();
      return;
    }
  }
  LayoutInputs::Writer record(before);
  VisitLayoutInputs(screen, record, moved);
  UpdateLayout(screen);
  LayoutInputs::Writer after(layoutInputs_);
  VisitLayoutInputs(screen, after, moved);
  // A layout that changed what it reads (a group placing a child that sized itself after it,
  // say) runs again next time, as it did every frame before, until it changes nothing.
  layoutSettled_ = before == layoutInputs_;
}

void Canvas::UpdateLayout(const Screen& screen) {
  ++fullLayoutCount;
  RectTransform& rt = RectTransform::Ensure(gameObject());
  if (renderMode == RenderMode::WorldSpace) {
    // Placed and sized by whoever made it; only what lies below follows the layout.
    scaleFactor_ = 1.0f;
    LayoutRebuilder::RebuildTree(rt);
    rt.ApplyActiveSubtree();
    return;
  }
  // The root fills the screen but for its safe-area insets (none on the desktop).
  const Screen::Insets& safe = screen.safeArea;
  const int left = std::clamp(safe.left, 0, screen.width / 2), right = std::clamp(safe.right, 0, screen.width / 2);
  const int top = std::clamp(safe.top, 0, screen.height / 2), bottom = std::clamp(safe.bottom, 0, screen.height / 2);
  const int safeW = std::max(screen.width - left - right, 1), safeH = std::max(screen.height - top - bottom, 1);
  const auto* scaler = gameObject().GetComponent<CanvasScaler>();
  const float s = scaler && scaler->enabled() ? scaler->ScaleFor(safeW, safeH) : 1.0f;
  scaleFactor_ = s;
  const float w = static_cast<float>(safeW), h = static_cast<float>(safeH);

  Transform& t = transform();
  const Vec3 centre(static_cast<float>(left) + w * 0.5f, static_cast<float>(bottom) + h * 0.5f, 0.0f);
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
  rt.ApplyActiveSubtree();
}

void Canvas::CollectGraphics(std::vector<CanvasGraphic>& out) const {
  if (!gameObject().activeInHierarchy()) return;
  Collect(transform(), 1.0f, true, out);
}

}  // namespace rk
