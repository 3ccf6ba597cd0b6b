/*
 * Draws random numbers from a 256-bit state that Seed fills from a single number. The other draws
 * are built on NextU64, so replaying a run needs the same seed and the same order of calls.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace rk {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  // Successive SplitMix outputs differ from each other, so the state cannot become all zeros,
  // which NextU64 could never leave.
  for (auto& s : state_) s = SplitMix(x);
}

std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come up.
  const std::uint32_t bits = static_cast<std::uint32_t>(NextU64() >> 40);
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  // An empty range returns without drawing, so it does not advance the sequence.
  if (max <= min) return min;
  // Widened to 64 bits because the difference may not fit an int, as with -2000000000 to
  // 2000000000.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

Vec2 Random::InsideUnitCircle() {
  const float angle = Value() * 2.0f * kPi;
  // The square root evens out the density by area: a radius up to 0.5 needs a value up to 0.25,
  // matching that disc's quarter of the area.
  const float r = std::sqrt(Value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

Vec3 Random::OnUnitSphere() {
  // Bands of equal height on a sphere have equal area, so a uniform z gives uniform points.
  const float z = Range(-1.0f, 1.0f);
  const float angle = Value() * 2.0f * kPi;
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

// The cube root does the same by volume: half the radius holds one eighth of it.
Vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

}  // namespace rk
