/*
 * Keeps one line of text, edits it while focused and shows it through a label. A click or a
 * selection starts an edit, Update applies the frame's typing and keys, and an edit ends through
 * EndEdit except when the object is being destroyed. New text from a caller or the keyboard passes
 * through Fit before it is stored, and Refresh then copies the state to the label, caret and
 * placeholder.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Utf8.h"

namespace rk {

// The listeners, the focus and the undo text are left at their defaults, so a copy made during an
// edit starts unfocused.
InputField::InputField(const InputField& other)
    : Component(other),
      IPointerClickHandler(other),
      ISelectHandler(other),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      characterLimit(other.characterLimit),
      interactable(other.interactable),
      caretBlinkRate(other.caretBlinkRate),
      text_(other.text_) {}

std::string InputField::Fit(const std::string& value) const {
  std::string out = utf8::WithoutControls(value, static_cast<std::size_t>(std::max(characterLimit, 0)));
  const Text* t = textComponent.Get();
  if (!t) return out;
  const float size = t->minFontSize > 0.0f ? std::min(t->minFontSize, t->fontSize) : t->fontSize;
  // Leaves space for the caret: 2 units at size 20, where 6% is only 1.2, and 3 units at size 50.
  const float room = t->rectTransform().rect().width - std::max(2.0f, size * 0.06f);
  const Font& face = t->face();
  while (!out.empty() && face.Width(out, size) > room) out.erase(utf8::LastStart(out));
  return out;
}

void InputField::Awake() {
  if (Text* t = textComponent.Get()) t->richText = false;
  text_ = Fit(text_);
  Refresh();
}

bool InputField::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void InputField::SetTextWithoutNotify(const std::string& value) {
  text_ = Fit(value);
  Refresh();
}

void InputField::SetText(const std::string& value) {
  // Compared after fitting, so a value that is cut back to the present text raises nothing.
  const std::string before = text_;
  SetTextWithoutNotify(value);
  if (text_ != before) onValueChanged.Raise(text_);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable() || !isActiveAndEnabled()) return;
  // Set before SetSelected, so an OnSelect coming out of that call returns at the guard above.
  focused_ = true;
  textAtFocus_ = text_;
  blinkStart_ = Engine::Get().time().unscaledTime;
  if (EventSystem* es = EventSystem::Of(Engine::Get())) es->SetSelected(&gameObject());
  Refresh();
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool revert) {
  if (!focused_) return;
  // Cleared first, so an OnDeselect or a listener that ends the edit again returns at once and
  // onEndEdit is raised a single time.
  focused_ = false;
  if (EventSystem* es = EventSystem::Of(Engine::Get()); es && es->selected() == &gameObject()) es->SetSelected(nullptr);
  if (revert && text_ != textAtFocus_) {
    text_ = textAtFocus_;
    onValueChanged.Raise(text_);
  }
  Refresh();
  onEndEdit.Raise(text_);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }
void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { EndEdit(false); }
void InputField::OnDisable() {
  if (gameObject().isDestroying()) {
    // Taken down with its scene: the listeners may already be gone, so end without telling.
    focused_ = false;
    return;
  }
  EndEdit(false);  // hidden while typing: the edit ends as if confirmed
}

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    EndEdit(false);
    return;
  }
  const Input& in = Engine::Get().input();
  std::string next = text_;
  const std::string& typed = in.inputString();
  if (!typed.empty()) next = Fit(text_ + typed);
  // Backspace acts after the typed text is fitted: "x" with "ab" typed in the same frame becomes
  // "xa". At the character limit the typed part is already cut, so an older character goes.
  if (in.GetKeyDownOrRepeat(Key::Backspace) && !next.empty()) next.erase(utf8::LastStart(next));
  if (next != text_) {
    text_ = std::move(next);
    blinkStart_ = Engine::Get().time().unscaledTime;  // the caret shows while typing
    onValueChanged.Raise(text_);
  }
  // Read after the typing, so characters that arrive in the same frame as Enter are part of the
  // confirmed text.
  if (in.GetKeyDown(Key::Enter)) {
    EndEdit(false);
    return;
  }
  if (in.GetKeyDown(Key::Escape)) {
    EndEdit(true);
    return;
  }
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) {
    t->richText = false;
    t->text = text_;
    bool caret = false;
    if (focused_) {
      // At a rate of 0.85 a cycle lasts about 1.18 seconds and the caret shows for its first half.
      // A rate of zero or less keeps it on throughout.
      const double since = Engine::Get().time().unscaledTime - blinkStart_;
      caret = caretBlinkRate <= 0.0f || std::fmod(since * caretBlinkRate, 1.0) < 0.5;
    }
    t->caretVisible = caret;
  }
  if (Text* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

}  // namespace rk
