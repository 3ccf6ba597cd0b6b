#pragma once
/// A clickable control: raises onClick on a press and release over it, tints its graphic while
/// hovered, pressed or disabled, and takes no clicks while it (or a canvas group above it) is
/// not interactable.
#include "engine/core/CallbackList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace rk {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
  RK_COMPONENT(Button)

 public:
  struct ColorBlock {
    Color normal{1.0f};
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  };

  CallbackList<> onClick;
  bool interactable = true;
  /// The graphic tinted by state; the one on the same object when not set.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  Button() = default;
  Button(const Button& other);

  /// Its own flag and every canvas group above it allow clicks.
  [[nodiscard]] bool IsInteractable() const;
  /// Clicks it from code (the autoplay driver, tests), as a pointer click would.
  void Press();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void Visit(FieldVisitor& v) override { v("targetGraphic", targetGraphic, "onClick", onClick); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 private:
  void ApplyTint();
  bool held_ = false;
  bool hovered_ = false;
};

}  // namespace rk
