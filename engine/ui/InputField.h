#pragma once
/// A one-line text entry: tap to focus, type (the engine's text input), Backspace deletes,
/// Enter ends the edit and Escape undoes it. Control characters are never stored and the text
/// is cut at characterLimit characters, and also where it would no longer fit its label's width
/// (at the label's smallest size, with the caret).
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace rk {

class InputField : public Component, public IPointerClickHandler, public ISelectHandler {
  RK_COMPONENT(InputField)

 public:
  InputField() = default;
  InputField(const InputField& other);

  /// The label that shows the text (its markup is turned off: typed text shows as typed).
  Ref<Text> textComponent;
  /// Shown while the text is empty.
  Ref<Text> placeholder;
  /// Most characters (code points) kept; 0 for no limit.
  int characterLimit = 0;
  bool interactable = true;
  /// Caret blinks per second (real time).
  float caretBlinkRate = 0.85f;

  /// Raised with the new text whenever it changes.
  CallbackList<const std::string&> onValueChanged;
  /// Raised with the text when an edit ends (Enter, Escape, focus lost).
  CallbackList<const std::string&> onEndEdit;

  [[nodiscard]] const std::string& text() const { return text_; }
  /// Replaces the text (cleaned and cut to the limit) and raises onValueChanged if it changed.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  [[nodiscard]] bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void Visit(FieldVisitor& v) override {
    v("textComponent", textComponent, "placeholder", placeholder, "onValueChanged", onValueChanged,
      "onEndEdit", onEndEdit);
  }

  void OnPointerClick(const PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  /// `value` without control characters, cut to the character limit and then to the characters
  /// that fit the label's width.
  [[nodiscard]] std::string Fit(const std::string& value) const;

 private:
  [[nodiscard]] bool IsInteractable() const;
  void Refresh();
  void EndEdit(bool revert);

  std::string text_;
  std::string textAtFocus_;
  bool focused_ = false;
  double blinkStart_ = 0.0;
};

}  // namespace rk
