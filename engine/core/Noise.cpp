/*
 * Computes gradient noise on a unit grid. Each corner of the cell around the point is hashed
 * through a permutation table to one of eight gradients, and the four contributions are blended
 * with smoothed weights. At whole-number coordinates every contribution that counts is zero, so
 * the result is 0.5.
 */
#include "engine/core/Noise.h"

#include <array>
#include <cmath>

#include "engine/math/Math.h"

namespace rk {

namespace {
// A fixed permutation, so the noise is the same on every run and every machine.
const std::array<int, 512>& Permutation() {
  static const std::array<int, 512> perm = [] {
    std::array<int, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = i;
    std::uint32_t s = 0x2545F491u;
    // A Fisher-Yates shuffle driven by a xorshift generator, whose state must not start at zero or
    // it would stay there.
    for (int i = 255; i > 0; --i) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      const int j = static_cast<int>(s % static_cast<std::uint32_t>(i + 1));
      std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
    }
    // The table is stored twice so that the largest index used, 255 + 255 + 1 = 511, needs no
    // wrapping.
    std::array<int, 512> out{};
    for (int i = 0; i < 512; ++i) out[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i & 255)];
    return out;
  }();
  return perm;
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Grad(int hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}
}  // namespace

float PerlinNoise(float x, float y) {
  const auto& p = Permutation();
  const float fx = std::floor(x), fy = std::floor(y);
  // The mask makes the pattern repeat every 256 units. Floor keeps negatives continuous: x = -0.25
  // falls in cell -1, masked to 255, with fraction 0.75.
  const int xi = static_cast<int>(fx) & 255;
  const int yi = static_cast<int>(fy) & 255;
  const float xf = x - fx, yf = y - fy;
  const float u = Fade(xf), v = Fade(yf);
  auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
  const int aa = at(at(xi) + yi), ab = at(at(xi) + yi + 1);
  const int ba = at(at(xi + 1) + yi), bb = at(at(xi + 1) + yi + 1);
  const float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
  const float x2 = LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
  // Raw range is about -1..1; map to 0..1.
  return Clamp01((LerpUnclamped(x1, x2, v) + 1.0f) * 0.5f);
}

}  // namespace rk
