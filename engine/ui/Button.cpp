/*
 * Turns pointer events into clicks and a tint. The handlers record held_ and hovered_, ApplyTint
 * picks the colour from them, and clicks pass through Press, which checks that the button may be
 * used.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace rk {

// onClick, held_ and hovered_ are not copied: a copy starts with no listeners, neither held nor
// hovered.
Button::Button(const Button& other)
    : Component(other),
      IPointerDownHandler(other),
      IPointerUpHandler(other),
      IPointerClickHandler(other),
      IPointerEnterHandler(other),
      IPointerExitHandler(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      colors(other.colors) {}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
  ApplyTint();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // Disabled wins over the rest. A held button looks pressed only while hovered, so leaving it
  // shows normal and coming back shows pressed again.
  if (!IsInteractable())
    g->tint = colors.disabled;
  else if (held_ && hovered_)
    g->tint = colors.pressed;
  else if (hovered_)
    g->tint = colors.highlighted;
  else
    g->tint = colors.normal;
}

// Interactability can change without a pointer event, so the tint is worked out again here.
void Button::Update() {
  // The tint only feeds the picture; with nothing drawn it follows the presses and hovers alone.
  if (gameObject().engine().presenting()) ApplyTint();
}

void Button::OnDisable() {
  held_ = hovered_ = false;
  ApplyTint();
}

void Button::OnPointerDown(const PointerEventData&) {
  held_ = IsInteractable();
  ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
  held_ = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::OnPointerEnter(const PointerEventData&) {
  hovered_ = true;
  ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
  hovered_ = false;
  ApplyTint();
}

}  // namespace rk
