#include "engine/platform/HeadlessLoop.h"

#include <csignal>
#include <cstdio>

#include "engine/prefs/PreferenceStore.h"

namespace rk {

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
}  // namespace

int RunHeadless(Engine& engine, const AppOptions& options, float frameSeconds) {
  gStop = 0;
  auto oldInt = std::signal(SIGINT, OnSignal);
  auto oldTerm = std::signal(SIGTERM, OnSignal);
  engine.SetRenderEnabled(false);
  for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (gStop || engine.quitRequested()) break;
    engine.Frame(frameSeconds);
  }
  std::signal(SIGINT, oldInt);
  std::signal(SIGTERM, oldTerm);
  engine.prefs().Save();
  if (options.stats) {
    std::printf("stats: %llu frames, %.2f s of game time, %zu objects\n",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time, engine.objectCount());
  }
  return 0;
}

}  // namespace rk
