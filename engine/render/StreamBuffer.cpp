#include "engine/render/StreamBuffer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstring>

#include "engine/render/FramesInFlight.h"
#include "engine/render/GpuContext.h"

namespace rk {

namespace {
constexpr std::size_t kAlign = 16;
constexpr std::size_t kMinCapacity = 64 * 1024;
constexpr std::size_t kMaxDoubling = 16 * 1024 * 1024;  ///< past this a buffer grows only to fit one write
}  // namespace

static_assert(FramesInFlight::kMaxDepth < StreamBuffer::kRing, "a buffer in use by the GPU would be written");

StreamBuffer::StreamBuffer(unsigned target) : target_(target) {}

StreamBuffer::~StreamBuffer() { Release(); }

void StreamBuffer::Create() {
  Release();
  generation_ = GpuContext::generation();
  glGenBuffers(static_cast<GLsizei>(kRing), buffers_.data());
}

void StreamBuffer::Release() {
  if (GpuContext::Owns(generation_)) {
    glDeleteBuffers(static_cast<GLsizei>(kRing), buffers_.data());
  }
  buffers_.fill(0);
  capacity_.fill(0);
  generation_ = 0;
  current_ = used_ = 0;
}

void StreamBuffer::BeginFrame() {
  if (!GpuContext::Owns(generation_)) return;
  // The GPU finished with this buffer's last frame before FramesInFlight let this frame begin.
  current_ = (current_ + 1) % kRing;
  used_ = 0;
}

std::size_t StreamBuffer::Write(const void* data, std::size_t bytes) {
  const unsigned buffer = buffers_[current_];
  glBindBuffer(target_, buffer);
  std::size_t offset = (used_ + kAlign - 1) / kAlign * kAlign;
  std::size_t& capacity = capacity_[current_];
  if (offset + bytes > capacity) {
    // Full: a new storage, larger when the frame needs more. Draws issued earlier keep the old
    // one until they are done, so the new one is written from its start; later frames keep the
    // size.
    const bool grow = offset > 0 && capacity < kMaxDoubling;
    capacity = std::max({kMinCapacity, bytes * 2, grow ? capacity * 2 : capacity});
    glBufferData(target_, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    offset = 0;
  }
  if (bytes > 0) {
#ifdef __EMSCRIPTEN__
    glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
#else
    // Unsynchronised: nothing in flight reads this range (an earlier frame's use of the buffer
    // is over, and this frame's draws read other ranges), so the driver need not wait or copy.
    void* dst = glMapBufferRange(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (dst) {
      std::memcpy(dst, data, bytes);
      glUnmapBuffer(target_);
    } else {
      glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
#endif
  }
  used_ = offset + bytes;
  return offset;
}

}  // namespace rk
