#pragma once
/// Keeps the GPU at most a couple of frames behind the CPU.
///
/// A driver queues every frame it has been handed but not yet drawn, with all the vertex data,
/// binned triangles and buffer copies that frame needs. Nothing in GL bounds that queue: a slow
/// GPU (or a software rasterizer on one core) lets it grow by hundreds of megabytes. A fence at
/// the end of each frame, and a wait for the fence of the frame `depth` frames back before the
/// next one starts, keeps the queue (and the memory behind it) to that many frames.
///
/// Also the promise the renderer's round-robin stream buffers rely on: once End has returned, a
/// buffer last written `depth` or more frames ago is no longer read by the GPU.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rk {

class FramesInFlight {
 public:
  /// Below StreamBuffer::kRing: a stream's buffer is written again only once the GPU is done.
  static constexpr std::size_t kMaxDepth = 2;
  explicit FramesInFlight(std::size_t depth = 2);
  ~FramesInFlight();
  FramesInFlight(const FramesInFlight&) = delete;
  FramesInFlight& operator=(const FramesInFlight&) = delete;

  /// Call after the frame's last GL command (after the swap): fences the frame, then waits until
  /// no more than `depth` frames are outstanding. Does nothing without a live context.
  void EndFrame();
  /// Forgets the fences (the context that made them is going away).
  void Release();
  /// Waits until the GPU has done everything issued so far. The renderer calls it before the
  /// first draw of a frame: the driver then bins a frame only once the last one is drawn, so it
  /// holds one frame's triangles and copies rather than two, while the frame's game work (before
  /// the renderer) still runs beside the last frame's drawing. Does nothing without a live context
  /// or in the browser (WebGL cannot block).
  static void CatchUp();

 private:
  struct Slot {
    void* sync = nullptr;
    std::uint64_t generation = 0;
  };
  std::array<Slot, kMaxDepth> slots_{};
  std::size_t depth_;
  std::size_t next_ = 0;
};

}  // namespace rk
