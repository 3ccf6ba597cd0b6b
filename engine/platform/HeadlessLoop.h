#pragma once
/// The display-less frame loop for tests, soak runs and benchmarks: fixed frame time, no renderer.
#include "engine/core/Engine.h"
#include "engine/platform/AppOptions.h"

namespace rk {

/// Runs frames of `frameSeconds` until options.frames have run or the engine is asked to quit
/// (or SIGINT/SIGTERM arrives). Saves the preference store at the end. Returns the exit status.
int RunHeadless(Engine& engine, const AppOptions& options, float frameSeconds = 1.0f / 60.0f);

}  // namespace rk
