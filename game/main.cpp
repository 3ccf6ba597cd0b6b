#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Signals.h"
#include "game/app/App.h"
#include "game/app/CommandLine.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/QueryString.h"
#include "engine/platform/WebApp.h"
#else
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Data.h"
#include "game/dev/DevPanel.h"
#endif

namespace {
/// Returns the exit status; in the browser also tells the page the run ended, and why.
int WebEnd(int status, [[maybe_unused]] const std::string& message) {
#ifdef __EMSCRIPTEN__
  rk::WebApp::ReportEnd(status, message);
#endif
  return status;
}
}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  // Big blocks (a glyph atlas's picture on its way to the GPU, the software GL's uploads) are
  // short-lived: each gets pages of its own, given back when it is freed. Left to glibc, the
  // threshold for that rises to the largest block freed so far, and from then on such blocks are
  // cut from the heap, where what they leave stays resident for the rest of the run.
  constexpr int kOwnPagesFrom = 256 * 1024;
  (void)mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
#endif
  // First of all, so a stop request during start-up is kept for the loop instead of killing the process.
  const rk::StopSignals signals;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
#ifdef __EMSCRIPTEN__
  // The page's address carries the flags: ramkart.html?autoplay&races=1&seed=7
  const auto query = rk::QueryToArguments(rk::WebApp::PageQuery(), error);
  if (!query) return WebEnd(2, error);
  args.insert(args.end(), query->begin(), query->end());
#endif
  auto commandLine = game::ParseCommandLine(args, error);
  if (!commandLine) {
    std::fprintf(stderr, "ramkart: %s\n(see ramkart --help)\n", error.c_str());
    return WebEnd(2, error);
  }
  if (commandLine->help) {
    std::fputs(game::CommandLineHelp().c_str(), stdout);
    return WebEnd(0, {});
  }
#ifdef __EMSCRIPTEN__
  // A seeded run advances 1/60 s a frame in the browser too, so it replays exactly.
  if (commandLine->seed) commandLine->app.fixedFrameSeconds = 1.0f / 60.0f;
  const int status = game::RunGame(*commandLine);
  // Headless runs and failed starts end here; a windowed run goes on in the browser's frames.
  if (!rk::WebApp::running()) return WebEnd(status, {});
  return status;
#else
  // An offscreen seeded run advances 1/60 s a frame, as the browser's does: its pictures replay.
  if (commandLine->seed && commandLine->app.offscreen) commandLine->app.fixedFrameSeconds = 1.0f / 60.0f;
  return game::RunGame(*commandLine, [](rk::Engine& engine) -> std::function<void()> {
    auto inspector = std::make_shared<game::dev::DevPanel>(engine, rk::AssetDir());
    return [inspector] { inspector->Draw(); };
  });
#endif
}
