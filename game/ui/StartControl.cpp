/*
 * Builds the start button from layout data and turns a press into the start of the race. FromData
 * validates the layout, Awake builds the canvas, button and label from it, and Pressed hides the
 * button before asking GameState to start. Update covers a race started by other means. The layout
 * must be filled in before Awake, which reads it once.
 */
#include "game/ui/StartControl.h"

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/core/GameState.h"

namespace game {

StartControlLayout StartControlLayout::FromData(const rk::DataNode& n) {
  StartControlLayout l;
  l.label = n.String("label");
  if (l.label.empty() || l.label.size() > 64) n.Child("label").Fail("a label of 1 to 64 characters");
  l.anchor = n.Vec2Field("anchor");
  if (l.anchor.x < 0.0f || l.anchor.x > 1.0f || l.anchor.y < 0.0f || l.anchor.y > 1.0f)
    n.Child("anchor").Fail("[x, y] each from 0 to 1");
  l.size = n.Vec2Field("size");
  // Written as a negated range test so that NaN fails too, since every comparison with NaN is
  // false.
  if (!(l.size.x >= 1.0f && l.size.x <= 4096.0f && l.size.y >= 1.0f && l.size.y <= 4096.0f))
    n.Child("size").Fail("[width, height] each from 1 to 4096");
  l.buttonColor = n.Color("buttonColor");
  l.labelColor = n.Color("labelColor");
  l.fontSize = n.Float("fontSize", 1.0f, 1000.0f);
  l.sortingOrder = n.Int("sortingOrder", -1000, 999);  // below the advert overlay
  return l;
}

void StartControl::Awake() {
  ClaimInstance();
  rk::Engine& engine = gameObject().engine();
  gameObject().AddComponent<rk::Canvas>().sortingOrder = layout.sortingOrder;
  gameObject().AddComponent<rk::CanvasScaler>();
  rk::RectTransform::Ensure(gameObject());

  rk::GameObject& body = engine.CreateObject("StartButton", &transform());
  rk::RectTransform& rect = rk::RectTransform::Ensure(body);
  // Both anchors sit on one point, so the button does not stretch with its parent and the size
  // delta is its full size.
  rect.SetAnchors(layout.anchor, layout.anchor);
  rect.SetSizeDelta(layout.size);
  rect.SetAnchoredPosition(rk::Vec2(0.0f));
  body.AddComponent<rk::UiImage>().color = layout.buttonColor;
  rk::Button& b = body.AddComponent<rk::Button>();
  b.onClick.Add(*this, [this] { Pressed(); });
  button = b;

  rk::GameObject& labelObject = engine.CreateObject("Label", &body.transform());
  rk::RectTransform::Ensure(labelObject).Stretch();
  rk::Text& label = labelObject.AddComponent<rk::Text>();
  label.text = layout.label;
  label.fontSize = layout.fontSize;
  label.color = layout.labelColor;
  label.alignment = rk::TextAnchor::MiddleCenter;
  // The label covers the whole button, so it must not catch the pointer itself; clicks belong to
  // the button beneath.
  label.raycastTarget = false;
}

void StartControl::Pressed() {
  // A press that arrives after the race has left PreGame is ignored, so the race cannot be started
  // twice from here.
  if (GameState::currentGameState != EGameState::PreGame) return;
  if (button) button->gameObject().SetActive(false);
  if (GameState* state = GameState::Instance()) state->StartGame();
}

void StartControl::Update() {
  // Nothing to start once the race is under way, whoever started it.
  if (button && button->gameObject().activeSelf() && GameState::currentGameState != EGameState::PreGame)
    button->gameObject().SetActive(false);
}

// Checks activeInHierarchy rather than the button's own flag, so a hidden parent counts as not
// showing.
bool StartControl::Showing() const {
  return button && button->gameObject().activeInHierarchy() && GameState::currentGameState == EGameState::PreGame;
}

rk::Vec2 StartControl::ScreenCentre() const {
  if (!button) return rk::Vec2(0.0f);
  rk::Canvas::ForceUpdateCanvases(gameObject().engine());  // the first frame has not laid out yet
  const auto* rect = button->gameObject().GetComponent<rk::RectTransform>();
  if (!rect) return rk::Vec2(0.0f);
  // Corners 0 and 2 are diagonally opposite, so their average is the centre: (220, 476) and (860,
  // 676) give (540, 576). With no button or rect the result is (0, 0).
  const auto corners = rect->worldCorners();
  return rk::Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

}  // namespace game
