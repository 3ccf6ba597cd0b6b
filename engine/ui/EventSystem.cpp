#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace rk {
namespace {

template <typename I>
bool Handles(const GameObject& go) {
  for (const auto& c : go.components())
    if (ComponentCast<I>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

/// The object itself or its nearest ancestor with a live component handling I.
template <typename I>
GameObject* HandlerOf(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (Handles<I>(t->gameObject())) return &t->gameObject();
  return nullptr;
}

/// Calls every live handler on the object. The list is copied first: a handler may add
/// components; destruction waits for the end of the frame, so the pointers stay good.
template <typename I, typename F>
void Send(GameObject* go, F&& call) {
  if (!go) return;
  I* handlers[16];
  std::size_t n = 0;
  for (const auto& c : go->components())
    if (auto* h = ComponentCast<I>(c.get()); h && c->isActiveAndEnabled() && n < std::size(handlers)) handlers[n++] = h;
  for (std::size_t i = 0; i < n; ++i) call(*handlers[i]);
}

}  // namespace

GameObject* EventSystem::Raycast(const Vec2& screenPoint) {
  Canvas::ForceUpdateCanvases(Engine::Get());
  return RaycastLaidOut(screenPoint);
}

GameObject* EventSystem::RaycastLaidOut(const Vec2& screenPoint) {
  Canvas::RootCanvases(Engine::Get(), canvases_);
  // Canvases and graphics are listed back to front, so both loops run in reverse and the first
  // match is the topmost.
  for (auto c = canvases_.rbegin(); c != canvases_.rend(); ++c) {
    if (!(*c)->catchesPointer) continue;
    graphics_.clear();
    (*c)->CollectGraphics(graphics_);
    for (auto g = graphics_.rbegin(); g != graphics_.rend(); ++g) {
      if (!g->blocksRaycasts || !g->graphic->raycastTarget) continue;
      if (g->graphic->Raycast(screenPoint)) return &g->graphic->gameObject();
    }
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI() { return Raycast(Engine::Get().input().mousePosition()) != nullptr; }

void EventSystem::SetSelected(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  // Stored before the calls, so handlers already see the new selection. OnDeselect may itself
  // select something else; the check below then drops the outdated OnSelect.
  selected_ = object;
  Send<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
  if (selected_.Get() == object) Send<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::UpdateHover(GameObject* hit, const Vec2& position) {
  PointerEventData e;
  e.position = position;
  e.pressPosition = pressPosition_;
  e.hit = hit;
  std::vector<Ref<GameObject>> chain;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) chain.emplace_back(t->gameObject());
  auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; });
  };
  // Exits run from child to root, enters from root to child, and objects in both chains get
  // neither. Moving from button A to button B in one panel sends exit to A and enter to B, nothing
  // to the panel.
  const std::vector<Ref<GameObject>> old = std::move(hoverChain_);
  hoverChain_ = chain;
  hovered_ = hit;
  for (const Ref<GameObject>& r : old) {
    GameObject* go = r.Get();
    if (!go || contains(chain, go)) continue;
    e.target = go;
    Send<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    GameObject* go = it->Get();
    if (!go || contains(old, go)) continue;
    e.target = go;
    Send<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
  }
}

void EventSystem::FrameUpdate() {
  if (!enabled) return;
  Engine& engine = Engine::Get();
  const Input& in = engine.input();
  const Vec2 pos = in.mousePosition();
  const bool down = in.GetMouseButtonDown();
  const bool up = in.GetMouseButtonUp();
  // With nothing drawn, hovering shows nobody anything: the UI is laid out for the pointer and
  // looked at under it only when it goes down or up (hover then catches up before the press).
  if (!down && !up && !engine.presenting()) return;
  const bool atRest = raycastDone_ && !down && !up && !in.GetMouseButton() && pos == raycastPosition_;
  Canvas::ForceUpdateCanvases(engine);
  // A pointer at rest over a UI that did not change finds what it found last time: nothing to send.
  if (atRest && Canvas::fullLayouts() == raycastLayouts_) return;
  GameObject* hit = RaycastLaidOut(pos);
  raycastDone_ = true;
  raycastPosition_ = pos;
  raycastLayouts_ = Canvas::fullLayouts();
  // Hover follows the pointer; without a press in progress it is all there is to do.
  if (hit != hovered_.Get() || (hit && hoverChain_.empty())) UpdateHover(hit, pos);

  PointerEventData e;
  e.position = pos;
  e.hit = hit;
  if (down) {
    pressPosition_ = pos;
    e.pressPosition = pos;
    SetSelected(HandlerOf<ISelectHandler>(hit));
    GameObject* downTarget = HandlerOf<IPointerDownHandler>(hit);
    GameObject* clickTarget = HandlerOf<IPointerClickHandler>(hit);
    e.target = downTarget;
    Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    press_ = downTarget ? downTarget : clickTarget;
    clickTarget_ = clickTarget;
  }
  if (up) {
    e.pressPosition = pressPosition_;
    if (GameObject* press = press_.Get()) {
      e.target = press;
      Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    }
    GameObject* click = clickTarget_.Get();
    if (click && HandlerOf<IPointerClickHandler>(hit) == click) {
      e.target = click;
      Send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    press_ = nullptr;
    clickTarget_ = nullptr;
  }
}

void EventSystem::SceneUnloaded() {
  // Forces a raycast next frame even if the pointer rests. Hover and press are dropped without
  // exit or up events.
  raycastDone_ = false;
  hovered_ = nullptr;
  hoverChain_.clear();
  press_ = nullptr;
  clickTarget_ = nullptr;
}

}  // namespace rk
