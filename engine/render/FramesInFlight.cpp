#include "engine/render/FramesInFlight.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/GpuContext.h"

namespace rk {

FramesInFlight::FramesInFlight(std::size_t depth) : depth_(std::clamp<std::size_t>(depth, 1, kMaxDepth)) {}

FramesInFlight::~FramesInFlight() { Release(); }

void FramesInFlight::Release() {
  for (Slot& s : slots_) {
    if (s.sync && GpuContext::Owns(s.generation)) glDeleteSync(static_cast<GLsync>(s.sync));
    s = Slot{};
  }
  next_ = 0;
}

void FramesInFlight::CatchUp() {
#ifndef __EMSCRIPTEN__
  if (!GpuContext::alive()) return;
  GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
  while (glClientWaitSync(sync, flags, 100'000'000) == GL_TIMEOUT_EXPIRED) flags = 0;
  glDeleteSync(sync);
#endif
}

void FramesInFlight::EndFrame() {
  if (!GpuContext::alive()) return;
  slots_[next_].sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  slots_[next_].generation = GpuContext::generation();
  next_ = (next_ + 1) % depth_;
  // The slot to be filled next holds the fence of `depth` frames ago: wait for it.
  Slot& oldest = slots_[next_];
  if (!oldest.sync) return;
  if (GpuContext::Owns(oldest.generation)) {
    const auto sync = static_cast<GLsync>(oldest.sync);
    // Flush the first time, so the fence is sure to be reached; then wait as long as it takes.
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (;;) {
      const GLenum r = glClientWaitSync(sync, flags, 100'000'000);  // 0.1 s a try
      if (r != GL_TIMEOUT_EXPIRED) break;
      flags = 0;
    }
    glDeleteSync(sync);
  }
  oldest = Slot{};
}

}  // namespace rk
