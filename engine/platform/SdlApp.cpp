#include "engine/platform/SdlApp.h"
#include "engine/platform/SteadyFrameWork.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/NonCopyable.h"
#include "engine/platform/SdlGlWindow.h"
#include "engine/platform/Signals.h"
#include "engine/platform/SdlImGui.h"
#include "engine/platform/SdlInputMapper.h"
#include "engine/platform/SdlRumble.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/FramesInFlight.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace rk {

namespace {

using Clock = std::chrono::steady_clock;

/// Owns the SDL video subsystem, the window and the context for one run.
class Window : NonCopyable {
 public:
  Window() = default;
  ~Window() {
    gl_.Close();  // while the video subsystem is still up
    if (controllersInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoInit_) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
  }

  bool Open(const AppOptions& o, std::string& error) {
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours raise the stop flag the loop checks
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    videoInit_ = true;
    // Controllers are optional: without the subsystem the game still plays by touch and keys.
    controllersInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return gl_.Open("ramkart", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                    std::max(o.height, 1), flags, error);
  }

  [[nodiscard]] SDL_Window* window() const { return gl_.window(); }
  [[nodiscard]] SDL_GLContext context() const { return gl_.context(); }

 private:
  bool videoInit_ = false;
  bool controllersInit_ = false;
  SdlGlWindow gl_;
};

void SleepUntil(Clock::time_point t) {
  // Sleep most of the way, then spin the last fraction of a millisecond for an even pace.
  const auto spin = std::chrono::microseconds(300);
  // With 5 ms to go this sleeps about 4.7 ms and leaves the rest to the spin; a time already past
  // returns at once.
  if (t - Clock::now() > spin) std::this_thread::sleep_until(t - spin);
  while (Clock::now() < t) std::this_thread::yield();
}

/// Hands the window's events to the developer panels or the engine's input, and saves when the
/// player may be leaving. False once the window is closing (the queue is still drained).
bool PumpEvents(Engine& engine, SdlInputMapper& mapper, std::optional<SdlImGui>& devPanels,
                std::vector<InputEvent>& events) {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING) {
      open = false;
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        engine.prefs().Save();  // the player may never come back: keep the coins
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
      engine.prefs().Save();
    }
    if (devPanels && devPanels->Event(e)) continue;  // a drag on a slider is not a steer
    events.clear();
    mapper.Translate(e, events);
    for (const InputEvent& ev : events) engine.input().Push(ev);
  }
  return open;
}

/// The window's and the drawable's sizes, to the input mapper and the engine's screen.
void SyncSizes(SDL_Window* window, SdlInputMapper& mapper, Engine& engine) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  mapper.SetSizes(ww, wh, dw, dh);
  engine.screen().width = std::max(dw, 1);
  engine.screen().height = std::max(dh, 1);
}

/// Presents in step with the display while the engine asks for v-sync.
void SyncSwapInterval(Engine& engine, int& swapInterval) {
  const int wanted = engine.time().vSyncCount > 0 ? 1 : 0;
  if (wanted == swapInterval) return;
  SDL_GL_SetSwapInterval(wanted);
  swapInterval = wanted;
}

/// A fixed frame (a seeded offscreen run) replays exactly: the same frames, the same pictures.
float FrameSeconds(const AppOptions& options, long long frames, Clock::time_point frameStart, Clock::time_point last) {
  if (options.fixedFrameSeconds > 0.0f) return options.fixedFrameSeconds;
  if (frames == 0) return 1.0f / 60.0f;
  return std::chrono::duration<float>(frameStart - last).count();
}

/// Asks the screenshot run whether the frame just run is its moment and whether the next is
/// drawn; returns whether to capture this one.
bool FollowShotMoment(Engine& engine, const AppOptions& options, bool& drawing) {
  if (!options.shotFrame) return false;
  const AppOptions::Shot shot = options.shotFrame();
  engine.SetRenderEnabled(shot != AppOptions::Shot::Skip);
  engine.SetPresenting(shot != AppOptions::Shot::Skip);
  drawing = shot != AppOptions::Shot::Skip;
  return shot == AppOptions::Shot::Capture;
}

/// Waits for the next frame's deadline. Deadlines advance by whole periods, so a sleep that
/// wakes a little late is made up on the next frame instead of slowing the game; a frame that
/// fell far behind resets the clock.
void PaceFrame(Engine& engine, const AppOptions& options, Clock::time_point& nextFrame) {
  const int fps = engine.time().targetFrameRate;
  if (fps <= 0 || (options.offscreen && options.fixedFrameSeconds > 0.0f)) {  // pictures need not wait
    nextFrame = Clock::now();
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  nextFrame += period;
  if (Clock::now() > nextFrame + period) nextFrame = Clock::now();
  SleepUntil(nextFrame);
}

/// Writes the screenshot the run took, or the last frame on the front buffer when the window was
/// closed from outside. Returns why it could not, or nothing.
std::string WriteScreenshot(const AppOptions& options, Image& screenshot, long long frames, const Renderer& renderer) {
  if (screenshot.empty() && frames > 0 && !options.shotFrame) {
    glReadBuffer(GL_FRONT);
    screenshot = Image::FromFramebuffer(renderer.viewportWidth(), renderer.viewportHeight());
    glReadBuffer(GL_BACK);
  }
  if (screenshot.empty()) {
    const std::string error =
        (options.shotFrame ? "the moment never came for the screenshot " : "no frame was drawn for the screenshot ") +
        options.screenshotPath;
    std::fprintf(stderr, "ramkart: %s\n", error.c_str());
    return error;
  }
  // SavePng says why itself when it fails.
  if (!screenshot.SavePng(options.screenshotPath)) return "cannot write the screenshot " + options.screenshotPath;
  return {};
}

void PrintStats(const SdlApp::RunStats& stats, Engine& engine, const Renderer& renderer, long long loadFrames) {
  const Renderer::Stats& rs = renderer.stats();
  std::fprintf(stderr, "stats: %lld frames at %dx%d, frame %.2f ms (%.1f fps), work %.2f ms; last frame %d draw calls, "
              "%d meshes, %lld triangles, %d particles\n",
              stats.frames, engine.screen().width, engine.screen().height, stats.averageFrameMs,
              stats.averageFrameMs > 0.0 ? 1000.0 / stats.averageFrameMs : 0.0, stats.averageWorkMs, rs.drawCalls,
              rs.instances, rs.triangles, rs.particles);
  std::fprintf(stderr, "stats: steady work %.3f ms on average, leaving out %lld load frames\n", stats.steadyWorkMs,
              loadFrames);
}

}  // namespace

int SdlApp::Run(Engine& engine, const AppOptions& options) {
  stats_ = RunStats{};
  error_.clear();
  const StopSignals signals;
  Window window;
  if (!window.Open(options, error_)) {
    std::fprintf(stderr, "ramkart: %s\n", error_.c_str());
    return 1;
  }
  Renderer& renderer = engine.System<Renderer>();
  engine.SetRenderEnabled(!options.shotFrame);  // a screenshot run draws from its moment on
  engine.SetPresenting(!options.shotFrame);

  std::optional<SdlImGui> devPanels;  // after the window: it goes before the context does
  if (options.overlay) devPanels.emplace(window.window(), window.context());
  SdlInputMapper mapper;
  const ScopedHapticsBackend rumble(engine.haptics(), std::make_unique<SdlRumble>(mapper));
  std::vector<InputEvent> events;
  int swapInterval = -1;
  SyncSizes(window.window(), mapper, engine);

  Image screenshot;
  const Clock::time_point runStart = Clock::now();
  Clock::time_point last = runStart;
  Clock::time_point nextFrame = runStart;  ///< when the next frame is due; steps by exact periods
  double workSeconds = 0.0;
  SteadyFrameWork steady;
  FramesInFlight inFlight;  // bounds what the driver queues (and the memory it holds for it)
  bool drawing = !options.shotFrame;  ///< the engine draws the frame about to run
  for (;;) {
    const Clock::time_point frameStart = Clock::now();
    if (!PumpEvents(engine, mapper, devPanels, events) || StopRequested()) break;
    SyncSizes(window.window(), mapper, engine);
    SyncSwapInterval(engine, swapInterval);

    const float dt = FrameSeconds(options, stats_.frames, frameStart, last);
    last = frameStart;
    steady.Begin(engine);
    engine.Frame(dt);
    if (HapticsBackend* haptics = engine.haptics().backend()) haptics->Update();
    ++stats_.frames;

    const bool drawn = drawing;
    const bool captured = FollowShotMoment(engine, options, drawing);
    if (devPanels && drawn) devPanels->Draw(options.overlay);
    const bool lastFrame = captured || (options.frames > 0 && stats_.frames >= options.frames) || engine.quitRequested();
    if (lastFrame && !options.screenshotPath.empty() && (!options.shotFrame || captured))
      screenshot = Image::FromFramebuffer(renderer.viewportWidth(), renderer.viewportHeight());
    SDL_GL_SwapWindow(window.window());
    inFlight.EndFrame();
    const double frameWork = std::chrono::duration<double>(Clock::now() - frameStart).count();
    workSeconds += frameWork;
    steady.End(engine, frameWork * 1000.0);
    if (lastFrame) break;
    PaceFrame(engine, options, nextFrame);
  }

  int status = 0;
  if (!options.screenshotPath.empty()) {
    error_ = WriteScreenshot(options, screenshot, stats_.frames, renderer);
    if (!error_.empty()) status = 1;
  }
  engine.prefs().Save();

  const double total = std::chrono::duration<double>(Clock::now() - runStart).count();
  if (stats_.frames > 0) {
    stats_.averageFrameMs = total * 1000.0 / static_cast<double>(stats_.frames);
    stats_.averageWorkMs = workSeconds * 1000.0 / static_cast<double>(stats_.frames);
    stats_.steadyWorkMs = steady.averageMs();
  }
  if (options.stats) PrintStats(stats_, engine, renderer, steady.loadFrames());
  inFlight.Release();
  renderer.ReleaseGpuResources();
  engine.SetRenderEnabled(false);
  return status;
}

}  // namespace rk
