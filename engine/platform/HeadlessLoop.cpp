/*
 * Steps the engine in a plain loop with no pacing or sleeping, timing each frame on a monotonic
 * clock, then saves preferences and prints the timings to stderr if asked.
 */
#include "engine/platform/HeadlessLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/platform/Signals.h"
#include "engine/platform/SteadyFrameWork.h"
#include "engine/prefs/PreferenceStore.h"

namespace rk {

int RunHeadless(Engine& engine, const AppOptions& options, float frameSeconds) {
  const StopSignals signals;
  engine.SetRenderEnabled(false);
  engine.SetPresenting(false);
  engine.SetNeverDrawn(true);
  using Clock = std::chrono::steady_clock;
  double totalMs = 0.0, worstMs = 0.0;
  long long ran = 0;
  SteadyFrameWork steady;
  // A negative limit never ends the loop by count, and 0 runs no frame but still saves below.
  for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    // Checked only between frames, so a quit asked for during a frame lets that frame finish and
    // be counted.
    if (StopRequested() || engine.quitRequested()) break;
    steady.Begin(engine);
    const Clock::time_point start = Clock::now();
    engine.Frame(frameSeconds);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    steady.End(engine, ms);
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    ++ran;
  }
  engine.prefs().Save();
  if (options.stats) {
    // With no frame run, the average prints as 0 instead of dividing by zero.
    std::fprintf(stderr, "stats: %llu frames, %.2f s of game time, %zu objects, frame work %.3f ms on average, %.3f ms at worst\n",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time, engine.objectCount(),
                ran > 0 ? totalMs / static_cast<double>(ran) : 0.0, worstMs);
    // Milliseconds to microseconds: 0.25 ms prints as 250.0 us.
    std::fprintf(stderr, "stats: steady frame work %.1f us on average, leaving out %lld load frames\n", steady.averageMs() * 1000.0,
                steady.loadFrames());
  }
  return 0;
}

}  // namespace rk
