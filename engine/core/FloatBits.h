#pragma once
/// A float's bits, for comparing values exactly (0 and -0 differ). std::bit_cast would do, but the
/// web build's standard library does not have it.
#include <cstdint>
#include <cstring>

namespace rk {

[[nodiscard]] inline std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace rk
