#pragma once
/// Frame work averaged over the frames that load nothing, so a steady frame's cost can be read
/// directly from a run's statistics. Left out: the first frame of the run, every frame at whose
/// end the scene changed, and the frame after it (the new scene wakes and takes its first step).
///
///   steady.Begin(engine); engine.Frame(dt); steady.End(engine, workMs);
#include <string>

#include "engine/core/Engine.h"

namespace rk {

class SteadyFrameWork {
 public:
  void Begin(const Engine& engine) { sceneBefore_ = engine.activeScene(); }
  void End(const Engine& engine, double ms) {
    const bool changed = engine.activeScene() != sceneBefore_;
    const bool load = first_ || changed || afterLoad_;
    first_ = false;
    afterLoad_ = changed;
    if (load) {
      ++loadFrames_;
      return;
    }
    totalMs_ += ms;
    ++frames_;
  }
  [[nodiscard]] double averageMs() const { return frames_ > 0 ? totalMs_ / static_cast<double>(frames_) : 0.0; }
  [[nodiscard]] long long loadFrames() const { return loadFrames_; }

 private:
  std::string sceneBefore_;
  bool first_ = true;
  bool afterLoad_ = false;
  double totalMs_ = 0.0;
  long long frames_ = 0;
  long long loadFrames_ = 0;
};

}  // namespace rk
