#include "engine/platform/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Data.h"
#include "engine/platform/SteadyFrameWork.h"
#include "engine/platform/WebInputMapper.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/GlApi.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

EM_JS(char*, rk_web_storage_error, (), {
  var e = Module['ramkartStorageError'];
  return allocateUTF8(e ? String(e) : "the browser storage refused the save");
});

EM_JS(char*, rk_web_page_query, (), {
  var q = (typeof location !== 'undefined' && location.search) ? location.search : "";
  return allocateUTF8(q);
});

namespace rk {

namespace {

constexpr const char* kCanvas = "#canvas";

/// Everything one run in the page needs; it lives until the run ends.
struct WebRun {
  std::unique_ptr<Engine> engine;
  AppOptions options;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  WebInputMapper mapper;
  std::vector<InputEvent> events;
  SteadyFrameWork steady;
  long long frames = 0;
  double runStartMs = 0.0, lastMs = 0.0, workMs = 0.0;
  std::string scene;  ///< the scene of the last frame, to tell when a new one shows
  std::vector<WebInputMapper::Pad> pads;
  std::set<long> padsSeen;  ///< the controllers already named on the console
  bool paused = false;   ///< the page is hidden: no frames
  bool resumed = false;  ///< the next frame is the first after a pause
  bool ended = false;  ///< the engine stays after the run: the last frame remains on the canvas
};

std::unique_ptr<WebRun>& Current() {
  static std::unique_ptr<WebRun> run;
  return run;
}

void PushEvents(WebRun& run) {
  for (const InputEvent& e : run.events) run.engine->input().Push(e);
  run.events.clear();
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  auto& run = *static_cast<WebRun*>(data);
  const double x = e->targetX, y = e->targetY;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) run.mapper.MouseDown(e->button, x, y, run.events);
  else if (type == EMSCRIPTEN_EVENT_MOUSEUP) run.mapper.MouseUp(e->button, x, y, run.events);
  else run.mapper.MouseMove(x, y, run.events);
  PushEvents(run);
  return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  auto& run = *static_cast<WebRun*>(data);
  std::vector<WebInputMapper::Touch> touches;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    touches.push_back({t.identifier, static_cast<double>(t.targetX), static_cast<double>(t.targetY), t.isChanged != 0});
  }
  const auto phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInputMapper::TouchPhase::Start
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInputMapper::TouchPhase::Move
                                                          : WebInputMapper::TouchPhase::End;
  run.mapper.TouchEvent(phase, touches, run.events);
  PushEvents(run);
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming the page
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  auto& run = *static_cast<WebRun*>(data);
  run.mapper.KeyEvent(type == EMSCRIPTEN_EVENT_KEYDOWN, e->key, e->repeat != 0, e->ctrlKey || e->metaKey, run.events);
  PushEvents(run);
  // Only the keys that would scroll the page are kept from it; the browser's own shortcuts stay.
  const Key k = WebInputMapper::MapKey(e->key);
  return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down || k == Key::Space;
}

void SaveNow(WebRun& run) {
  run.engine->prefs().Save();  // its onSaved writes the folder back
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  auto& run = *static_cast<WebRun*>(data);
  if (run.ended) return EM_FALSE;
  // Hidden (another app, the lock screen): the game stops where it is, silent, and is saved, since
  // the player may never come back; back on the page it goes on from the same frame.
  if (e->hidden && !run.paused) {
    run.paused = true;
    emscripten_pause_main_loop();
    EM_ASM({
      if (typeof AL === "undefined" || !AL.contexts) return;
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === "running") c.audioCtx.suspend();
      }
    });
    SaveNow(run);
    std::fprintf(stderr, "web: paused (the page is hidden)\n");
  } else if (!e->hidden && run.paused) {
    run.paused = false;
    run.resumed = true;  // the time away is not a frame's time
    EM_ASM({
      if (typeof AL === "undefined" || !AL.contexts) return;
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === "suspended") c.audioCtx.resume();
      }
    });
    emscripten_resume_main_loop();
    std::fprintf(stderr, "web: resumed\n");
  }
  return EM_FALSE;
}

/// The Gamepad API has no events for the sticks: the controllers are read once a frame.
void SamplePads(WebRun& run) {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  std::vector<WebInputMapper::Pad>& pads = run.pads;
  pads.clear();
  const int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent state;
    if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected) continue;
    const bool standard = std::string_view(state.mapping) == "standard" && state.numAxes >= 1;
    if (standard && !run.padsSeen.contains(state.index)) {
      run.padsSeen.insert(state.index);
      std::fprintf(stderr, "web: game controller %ld \"%s\"\n", state.index, state.id);
    }
    pads.push_back({static_cast<int>(state.index), standard, standard ? state.axis[0] : 0.0});
  }
  run.mapper.Pads(pads, run.events);
  PushEvents(run);
}

// The page's safe-area insets (env(safe-area-inset-*), which the page puts on its #safe-area
// element as padding), in CSS pixels, side by side: left, right, top, bottom.
EM_JS(int, rk_web_safe_area, (int side), {
  var probe = document.getElementById("safe-area");
  if (!probe) return 0;
  var style = getComputedStyle(probe);
  var value = [style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom][side];
  return Math.round(parseFloat(value) || 0);
});

/// The canvas's drawing buffer follows its size on the page at the display's pixel density.
void SyncSizes(WebRun& run) {
  double cssW = 0.0, cssH = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int wantW = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int wantH = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  if (w != wantW || h != wantH) {
    emscripten_set_canvas_element_size(kCanvas, wantW, wantH);
    w = wantW;
    h = wantH;
  }
  run.mapper.SetSizes(cssW, cssH, w, h);
  Screen& screen = run.engine->screen();
  const bool resized = screen.width != w || screen.height != h;
  screen.width = w;
  screen.height = h;
  if (resized || run.frames % 30 == 0) {
    auto px = [ratio](int css) { return static_cast<int>(std::lround(static_cast<double>(css) * ratio)); };
    const Screen::Insets safe{px(rk_web_safe_area(0)), px(rk_web_safe_area(1)), px(rk_web_safe_area(2)),
                              px(rk_web_safe_area(3))};
    if (safe != screen.safeArea) {
      screen.safeArea = safe;
      std::fprintf(stderr, "web: the UI keeps clear of the screen's edges: left %d, right %d, top %d, bottom %d px\n",
                   safe.left, safe.right, safe.top, safe.bottom);
    }
  }
}

void Finish(WebRun& run, int status, const std::string& message) {
  emscripten_cancel_main_loop();
  run.ended = true;
  Engine& engine = *run.engine;
  SaveNow(run);
  const double totalMs = emscripten_get_now() - run.runStartMs;
  if (run.options.stats && run.frames > 0) {
    const double frameMs = totalMs / static_cast<double>(run.frames);
    const Renderer::Stats& rs = engine.System<Renderer>().stats();
    std::fprintf(stderr,
                 "stats: %lld frames at %dx%d, frame %.2f ms (%.1f fps), work %.2f ms; last frame %d draw calls, "
                 "%d meshes, %lld triangles, %d particles, the 3D view at %dx%d\n",
                 run.frames, engine.screen().width, engine.screen().height, frameMs, frameMs > 0.0 ? 1000.0 / frameMs : 0.0,
                 run.workMs / static_cast<double>(run.frames), rs.drawCalls, rs.instances, rs.triangles, rs.particles,
                 rs.sceneWidth, rs.sceneHeight);
    std::fprintf(stderr, "stats: steady work %.3f ms on average, leaving out %lld load frames\n", run.steady.averageMs(),
                 run.steady.loadFrames());
  }
  WebApp::ReportEnd(status, message);
}

void Frame(void* data) {
  auto& run = *static_cast<WebRun*>(data);
  Engine& engine = *run.engine;
  const double startMs = emscripten_get_now();
  SyncSizes(run);
  SamplePads(run);
  float dt = run.options.fixedFrameSeconds;
  if (dt <= 0.0f) {
    dt = run.frames == 0 || run.resumed ? 1.0f / 60.0f : static_cast<float>((startMs - run.lastMs) / 1000.0);
  }
  run.resumed = false;
  run.lastMs = startMs;
  const std::string drawn = engine.activeScene();  // a scene loaded during the frame shows in the next
  run.steady.Begin(engine);
  try {
    engine.Frame(dt);
  } catch (const DataError& e) {
    // A scene reads data as it is built: a bad file ends the run, as on the desktop.
    std::fprintf(stderr, "ramkart: bad game data: %s\n", e.what());
    Finish(run, 1, std::string("bad game data: ") + e.what());
    return;
  }
  ++run.frames;
  const double endMs = emscripten_get_now();
  run.workMs += endMs - startMs;
  run.steady.End(engine, endMs - startMs);
  if (drawn != run.scene) {
    // The first frame of each scene, timed from the page's start (how long a player waits).
    run.scene = drawn;
    std::fprintf(stderr, "web: scene %s, first frame drawn %.0f ms after the page started loading\n", run.scene.c_str(),
                 endMs);
  }
  if ((run.options.frames > 0 && run.frames >= run.options.frames) || engine.quitRequested()) Finish(run, 0, {});
}

}  // namespace

int WebApp::Start(std::unique_ptr<Engine> engine, const AppOptions& options) {
  if (!options.screenshotPath.empty()) {
    std::fprintf(stderr, "ramkart: --screenshot is not available in the browser\n");
    ReportEnd(2, "--screenshot is not available in the browser");
    return 2;
  }
  auto run = std::make_unique<WebRun>();
  run->engine = std::move(engine);
  run->options = options;

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;  // nothing draws with a stencil
  attrs.antialias = EM_FALSE;  // as on the desktop
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  run->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (run->context <= 0 || emscripten_webgl_make_context_current(run->context) != EMSCRIPTEN_RESULT_SUCCESS) {
    std::fprintf(stderr, "ramkart: this browser has no WebGL 2\n");
    ReportEnd(1, "This browser has no WebGL 2, which the game needs.");
    return 1;
  }
  GpuContext::Created();
  Engine& e = *run->engine;
  (void)e.System<Renderer>();
  e.SetRenderEnabled(true);

  WebRun* data = run.get();
  emscripten_set_mousedown_callback(kCanvas, data, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(kCanvas, data, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, data, EM_TRUE, OnMouse);
  emscripten_set_touchstart_callback(kCanvas, data, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, data, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, data, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, data, EM_TRUE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(data, EM_TRUE, OnVisibility);
  // Leaving the page (closing the tab, navigating away): save while the page still runs.
  EM_ASM({
    window.addEventListener("pagehide", function() { Module["_rk_web_page_hide"](); });
  });
  // Browsers start sound only from a player's gesture. The touch handlers above keep the
  // emulated mouse events from the page, and a touchstart does not count as a gesture, so the
  // sound is started here on the end of a touch, a click or a key. (The list is in parentheses:
  // the macro would split it at its commas.)
  EM_ASM({
    function resume() {
      if (typeof AL === "undefined" || !AL.contexts) return;
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === "suspended") c.audioCtx.resume();
      }
    }
    (["touchend", "pointerup", "click", "keydown"]).forEach(function(type) {
      document.addEventListener(type, resume, true);
    });
  });
  SyncSizes(*run);
  run->runStartMs = emscripten_get_now();
  Current() = std::move(run);
  emscripten_set_main_loop_arg(Frame, data, 0, EM_FALSE);  // the browser's animation frames
  return 0;
}

std::string WebApp::PageQuery() {
  char* q = rk_web_page_query();
  std::string query = q ? q : "";
  std::free(q);
  return query;
}

bool WebApp::running() { return Current() != nullptr && !Current()->ended; }

void WebApp::ReportEnd(int status, const std::string& message) {
  static bool reported = false;  // the first report says why; a later one would only repeat it
  if (reported) return;
  reported = true;
  EM_ASM({ if (Module["ramkartEnded"]) Module["ramkartEnded"]($0, UTF8ToString($1)); }, status, message.c_str());
}

void WebApp::SyncStorage() {
  EM_ASM({ if (Module["ramkartSync"]) Module["ramkartSync"](); });
}

}  // namespace rk

// The page's answer to a write of the data folder to IndexedDB (web/pre.js): a refused write
// (quota, private mode) is a save that did not last, and the player is told as on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void rk_web_storage_written(int ok) {
  if (!rk::Current() || !rk::Current()->engine) return;
  rk::PreferenceStore& prefs = rk::Current()->engine->prefs();
  if (ok) {
    prefs.SetStorageError(std::nullopt);
    return;
  }
  char* why = rk_web_storage_error();
  prefs.SetStorageError(std::string(why ? why : "the browser storage refused the save"));
  std::free(why);
}

extern "C" EMSCRIPTEN_KEEPALIVE void rk_web_page_hide() {
  if (rk::WebApp::running()) rk::SaveNow(*rk::Current());
}
