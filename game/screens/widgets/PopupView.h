#pragma once
// A panel that scales and fades in and out. It starts hidden, scaled to nothing and deaf to the
// pointer; only OnOffPopup changes that. Needs a canvas group on its own object.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class PopupView : public rk::Component {
  RK_COMPONENT(PopupView)
 public:
  /// Seconds of the scale and of the fade.
  static constexpr float kScaleSeconds = 0.5f;
  static constexpr float kFadeSeconds = 1.0f;

  /// Shows (`on`) or hides the panel; `callBack` runs when the fade ends. A fade still running
  /// from an earlier call is finished first, so that call's callback runs now.
  void OnOffPopup(bool on, std::function<void()> callBack = {});

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override { v("canvasGroup_", canvasGroup_); }

 private:
  rk::Ref<rk::CanvasGroup> canvasGroup_;
};

}  // namespace game
