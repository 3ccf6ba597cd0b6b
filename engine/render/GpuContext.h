#pragma once
/// Whether a GL context is current, so GPU objects released late never call into a dead context.
///
/// The app (or a test) marks the context's creation and destruction. GPU handles remember the
/// generation they were made in: a handle from an older generation is simply forgotten, because
/// its context took the object with it.
#include <cstdint>

namespace rk {

class GpuContext {
 public:
  /// A context was made current; returns its generation.
  static std::uint64_t Created();
  /// The context is about to go away (call while it is still current).
  static void Destroyed();
  [[nodiscard]] static bool alive();
  /// Generation of the live context; 0 when none.
  [[nodiscard]] static std::uint64_t generation();
  /// True when a handle made in `gen` can still be used (and must be deleted) in this context.
  [[nodiscard]] static bool Owns(std::uint64_t gen) { return gen != 0 && gen == generation(); }
};

}  // namespace rk
