#pragma once
/// Turns the engine's pointer into UI events: each frame it lays out the canvases and, when the
/// pointer moved, is pressed or held, or a canvas was laid out anew, finds the topmost raycast
/// target under the pointer (front canvas first, later siblings first, skipping branches whose
/// canvas group lets rays through) and sends enter/exit, down/up and click.
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

namespace rk {

class EventSystem : public EngineSystem {
 public:
  EventSystem() = default;

  /// The engine's event system, or null.
  [[nodiscard]] static EventSystem* Of(const Engine& engine) { return engine.GetSystem<EventSystem>(); }

  void FrameUpdate() override;
  void SceneUnloaded() override;

  /// The object of the topmost raycast target at a screen point, or null (lays out first).
  [[nodiscard]] GameObject* Raycast(const Vec2& screenPoint);
  /// The pointer is over a raycast target of some canvas right now.
  [[nodiscard]] bool IsPointerOverUI();

  [[nodiscard]] GameObject* hovered() const { return hovered_.Get(); }
  [[nodiscard]] GameObject* pressed() const { return press_.Get(); }
  /// The object with keyboard focus (an input field being typed into), or null.
  [[nodiscard]] GameObject* selected() const { return selected_.Get(); }
  void SetSelected(GameObject* object);

  bool enabled = true;

 private:
  [[nodiscard]] GameObject* RaycastLaidOut(const Vec2& screenPoint);
  void UpdateHover(GameObject* hit, const Vec2& position);

  Ref<GameObject> hovered_;
  std::vector<Ref<GameObject>> hoverChain_;  ///< the hovered object and its ancestors
  Ref<GameObject> press_;                    ///< took the press (down handler, else click handler)
  Ref<GameObject> clickTarget_;              ///< click handler under the press
  Ref<GameObject> selected_;
  Vec2 pressPosition_{0.0f};
  // What the last pointer raycast saw: with the pointer still there, not pressed, and no canvas
  // laid out since, it would hit the same target again.
  bool raycastDone_ = false;
  Vec2 raycastPosition_{0.0f};
  std::uint64_t raycastLayouts_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<CanvasGraphic> graphics_;
};

}  // namespace rk
