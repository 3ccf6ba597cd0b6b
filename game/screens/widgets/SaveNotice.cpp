/*
 * Polls the preference store's save error each frame until the notice is due, then derives the
 * alpha from the time shown.
 */
#include "game/screens/widgets/SaveNotice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameContext.h"

namespace game {

void SaveNotice::Awake() {
  group_ = gameObject().GetComponent<rk::CanvasGroup>();
  if (rk::CanvasGroup* g = group_.Get()) {
    g->alpha = 0.0f;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
}

void SaveNotice::Update() {
  rk::CanvasGroup* g = group_.Get();
  if (!g) return;
  rk::Engine& engine = gameObject().engine();
  if (shownFor_ < 0.0f) {
    // A reference, so setting it below marks the notice as told for the whole game context.
    bool& told = GameContext::Of(*this).saveNoticeTold;
    if (told || !engine.prefs().saveError()) return;
    told = true;
    shownFor_ = 0.0f;
  } else {
    shownFor_ += engine.time().unscaledDeltaTime;
  }
  // With 4 and 0.5 seconds, 4.25 seconds gives a fade of 0.5 and alpha 0.5. A zero fadeSeconds
  // skips the division and cuts off instead.
  const float fade = fadeSeconds > 0.0f ? (shownFor_ - seconds) / fadeSeconds : (shownFor_ > seconds ? 1.0f : 0.0f);
  g->alpha = 1.0f - std::clamp(fade, 0.0f, 1.0f);
}

}  // namespace game
