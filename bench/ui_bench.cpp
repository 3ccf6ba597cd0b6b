// Cost of the race HUD's canvas work each frame: layout, pointer hit testing and the draw list
// for a screen of about two hundred images and labels (no GL needed).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRenderer.h"

namespace {

// The engine must stay the first member: ui and events are references obtained from it by their
// initialisers, which also add both systems before the constructor creates any object.
struct HudScreen {
  rk::Engine engine;
  rk::UiRenderer& ui = engine.AddSystem<rk::UiRenderer>();
  rk::EventSystem& events = engine.AddSystem<rk::EventSystem>();

  HudScreen() {
    engine.screen() = {720, 1280};
    rk::GameObject& root = engine.CreateObject("Hud");
    root.AddComponent<rk::Canvas>();
    root.AddComponent<rk::CanvasScaler>();
    rk::RectTransform::Ensure(root);
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 4; ++col) {
        rk::GameObject& cell = engine.CreateObject("Cell", &root.transform());
        rk::RectTransform& rt = rk::RectTransform::Ensure(cell);
        rt.SetAnchors(rk::Vec2(0.0f, 1.0f), rk::Vec2(0.0f, 1.0f));
        rt.SetSizeDelta({250.0f, 70.0f});
        // Steps of 270 by 75 are larger than the 250 by 70 cell, which leaves gaps of 20 and 5.
        // Row 1, column 1 is placed at (410, -125).
        rt.SetAnchoredPosition({140.0f + col * 270.0f, -50.0f - row * 75.0f});
        cell.AddComponent<rk::UiImage>().color = rk::Color(0.2f, 0.3f, 0.8f, 0.8f);
        rk::GameObject& label = engine.CreateObject("Label", &cell.transform());
        rk::RectTransform::Ensure(label).Stretch();
        rk::Text& text = label.AddComponent<rk::Text>();
        // Each label gets its own number, 0 to 99, and a size tag, so the text work covers markup
        // and differing strings.
        text.text = "<size=40>" + std::to_string(row * 4 + col) + "</size> coins";
        text.fontSize = 32.0f;
      }
    }
    // One frame runs before any timing, so the first frame's work on the new objects is not
    // measured.
    engine.Frame(1.0f / 60.0f);
  }
};

void BM_HudDrawList(benchmark::State& state) {
  HudScreen hud;
  // No frame runs between passes, so this times the draw list alone on an unchanging screen.
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui.BuildDrawList(hud.engine).quadCount());
  state.SetLabel("100 images + 100 labels");
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

void BM_HudFrame(benchmark::State& state) {
  HudScreen hud;
  for (auto _ : state) hud.engine.Frame(1.0f / 60.0f);  // pointer events and every update, headless
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
