#pragma once
// The panel that announces a newly unlocked kind of track object: its name, its description and
// its model turning slowly. It closes by itself `duration` real seconds after its fade-in (never,
// when duration is 0 or less), or earlier when the player taps its button.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"
#include "game/track/ObjectData.h"
#include "game/screens/widgets/PopupView.h"

namespace game {

class UnlockObjectPopup : public PopupView, public SceneSingleton<UnlockObjectPopup> {
  RK_COMPONENT(UnlockObjectPopup)
 public:
  /// One turn of the preview, in seconds.
  static constexpr float kTurnSeconds = 15.0f;
  static constexpr float kPreviewDistance = 5.0f;  ///< the preview camera's distance, in model units

  rk::Ref<rk::Button> button;
  rk::Ref<rk::Text> title;
  rk::Ref<rk::Text> describe;
  rk::Ref<rk::GameObject> content;  ///< holds the turning preview model
  float duration = 2.0f;            ///< open seconds after the fade-in; 0 or less: until the button

  /// Fills the texts, replaces the preview model, starts it turning and fades the popup in.
  void OpenObjectPopup(const ObjectData& data);
  /// Stops every turning of the preview and fades the popup out.
  void CloseObjectPopup();

  void Awake() override;
  void Start() override;
  void Visit(rk::FieldVisitor& v) override {
    PopupView::Visit(v);
    v("button", button, "title", title, "describe", describe, "content", content);
  }
};

}  // namespace game
