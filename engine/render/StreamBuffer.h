#pragma once
/// A vertex (or index) stream written anew every frame: a few GL buffers used in turn, one a
/// frame, each kept at the size it has grown to.
///
/// Writes within a frame go one after another into the frame's buffer (each at its own offset),
/// so a draw already issued keeps reading what it was given. The buffer of a frame is written
/// again only `kRing` frames later. The app keeps fewer frames than that in flight (the one
/// fence a frame of FramesInFlight), so by then the GPU is done with it: a write never waits,
/// fences nothing and never makes the driver keep or copy an old storage. (A fence of its own per
/// stream and frame would flush the driver's queue in the middle of the frame, every frame.)
/// Replaces re-specifying (orphaning) a buffer per draw, whose old storages a slow driver holds
/// on to until it has drawn them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rk {

class StreamBuffer {
 public:
  static constexpr std::size_t kRing = 3;
  /// `target`: GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
  explicit StreamBuffer(unsigned target);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  /// Makes the GL buffers (context current).
  void Create();
  /// Deletes them when the context that made them still lives.
  void Release();
  /// Moves to the next buffer of the ring; call once at the start of each frame, before the
  /// frame's first Write.
  void BeginFrame();
  /// Copies `bytes` into the frame's buffer, leaves it bound to the target and returns the byte
  /// offset the data starts at (a multiple of 16).
  std::size_t Write(const void* data, std::size_t bytes);
  /// The buffer the last Write went to.
  [[nodiscard]] unsigned handle() const { return buffers_[current_]; }

 private:
  unsigned target_;
  std::uint64_t generation_ = 0;
  std::array<unsigned, kRing> buffers_{};
  std::array<std::size_t, kRing> capacity_{};
  std::size_t current_ = 0;
  std::size_t used_ = 0;
};

}  // namespace rk
