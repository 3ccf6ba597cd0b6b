/*
 * Gives a UI test a running engine with a canvas already in it. Tests build rectangles, images and
 * buttons under that canvas, run frames or force a layout, and then read back positions or clicks.
 * Taps go through the engine's scripted input, so they take the same route through frames and the
 * event system as the rest of the UI.
 */
#pragma once
// A 720 x 1280 screen with one canvas scaled from the 1080 x 1920 reference, an event system,
// and helpers to build rectangles and to tap the screen through scripted input.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace rk::test {

constexpr float kFrame = 1.0f / 60.0f;

// Filled by position in the tests, so field order matters. With spread anchors, size adds to the
// anchored span: anchors {0, 0} and {1, 0} with size {0, 400} give full width and 400 units of
// height.
struct RectShape {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};
  Vec2 size{100.0f};
};

struct UiFixture : ::testing::Test {
  // Must stay the first member: the references below are initialised from it in declaration order.
  Engine engine;
  EventSystem& events = engine.AddSystem<EventSystem>();
  GameObject& canvasObject = engine.CreateObject("Canvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  CanvasScaler& scaler = canvasObject.AddComponent<CanvasScaler>();

  UiFixture() {
    engine.screen().width = 720;
    engine.screen().height = 1280;
  }

  GameObject& MakeRect(const char* name, GameObject* parent, const RectShape& shape = {}) {
    GameObject& go = engine.CreateObject(name, &(parent ? *parent : canvasObject).transform());
    RectTransform& rt = RectTransform::Ensure(go);
    rt.SetAnchors(shape.anchorMin, shape.anchorMax);
    rt.SetPivot(shape.pivot);
    rt.SetSizeDelta(shape.size);
    rt.SetAnchoredPosition(shape.position);
    return go;
  }

  UiImage& MakeImage(const char* name, GameObject* parent, const RectShape& shape = {}) {
    return MakeRect(name, parent, shape).AddComponent<UiImage>();
  }

  Button& MakeButton(const char* name, GameObject* parent, const RectShape& shape, int* clicks) {
    UiImage& img = MakeImage(name, parent, shape);
    Button& b = img.gameObject().AddComponent<Button>();
    // The pointer is captured, so the counter has to outlive the button's last click; null adds no
    // listener.
    if (clicks) b.onClick.Add([clicks] { ++*clicks; });
    return b;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  /// Presses at `down` and releases at `up` (pixels, origin bottom-left) over two frames.
  void Drag(Vec2 down, Vec2 up) {
    // At frame count 10 the press is scripted for frame 11 and the release for 12, which Frames(2)
    // then runs.
    const auto next = engine.time().frameCount + 1;
    engine.input().Script(next, InputEvent{InputEvent::Kind::PointerMove, down});
    engine.input().Script(next, InputEvent{InputEvent::Kind::PointerDown, down});
    engine.input().Script(next + 1, InputEvent{InputEvent::Kind::PointerMove, up});
    engine.input().Script(next + 1, InputEvent{InputEvent::Kind::PointerUp, up});
    Frames(2);
  }
  void Tap(Vec2 at) { Drag(at, at); }

  void Layout() { Canvas::ForceUpdateCanvases(engine); }
};

}  // namespace rk::test
