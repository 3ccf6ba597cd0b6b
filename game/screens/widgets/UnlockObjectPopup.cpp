#include "game/screens/widgets/UnlockObjectPopup.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ModelPreview.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameContext.h"

namespace game {

void UnlockObjectPopup::Awake() {
  if (!ClaimInstance(GameContext::Of(*this).unlockObjectPopup)) {
    gameObject().engine().Destroy(gameObject());
    return;
  }
  PopupView::Awake();
}

void UnlockObjectPopup::Start() {
  // The turning model is drawn by a preview that fills the holder's parent (the backdrop disc)
  // and looks at the holder, so the holder's turn turns the model.
  if (rk::GameObject* holder = content.Get()) {
    rk::Transform* frame = holder->transform().parent();
    rk::GameObject& view = holder->engine().CreateObject("UnlockPreview", frame ? frame : &holder->transform());
    rk::RectTransform::Ensure(view).Stretch();
    rk::ModelPreview& preview = view.AddComponent<rk::ModelPreview>();
    preview.SetSubject(holder);
    preview.distance = kPreviewDistance;
  }
  // The button always closes the popup: with a duration it closes it early.
  if (rk::Button* b = button.Get()) b->onClick.Add(*this, [this] { CloseObjectPopup(); });
}

void UnlockObjectPopup::OpenObjectPopup(const ObjectData& data) {
  if (rk::Text* t = title.Get()) t->text = data.name;
  if (rk::Text* t = describe.Get()) t->text = data.describe;
  rk::GameObject* holder = content.Get();
  if (holder) {
    rk::Transform& c = holder->transform();
    if (c.childCount() > 0) {
      // Taken out of the holder at once so that a second opening in the same frame sees none.
      rk::GameObject& previous = c.GetChild(0).gameObject();
      previous.transform().SetParent(nullptr, false);
      holder->engine().Destroy(previous);
    }
    c.SetLocalRotation(rk::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    (void)rk::Tween::RotateForever(c, rk::Vec3(0.0f, 1.0f, 0.0f), 360.0f / kTurnSeconds, rk::Space::World);
    if (const rk::GameObject* preview = data.templatePreview.Get()) {
      rk::Transform& model = holder->engine().Instantiate(*preview, &c).transform();
      model.SetLocalPosition(data.offsetPreview);
      model.SetLocalRotation(rk::Quat(1.0f, 0.0f, 0.0f, 0.0f));
      model.SetLocalScale(data.scalePreview);
    }
  }
  OnOffPopup(true, [this] {
    if (duration > 0.0f)
      rk::Tween::DelayedCall(duration, [this] { CloseObjectPopup(); }).SetTarget(static_cast<rk::Object&>(*this));
  });
}

void UnlockObjectPopup::CloseObjectPopup() {
  // A close still waiting from this opening must not cut the next opening short.
  (void)rk::Tween::Kill(static_cast<const rk::Object&>(*this), false);
  if (rk::GameObject* holder = content.Get()) (void)rk::Tween::Kill(holder->transform(), false);
  OnOffPopup(false);
}

}  // namespace game
