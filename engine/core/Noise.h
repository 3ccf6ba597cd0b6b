#pragma once
/// Two-dimensional Perlin noise, smooth and repeatable, roughly in 0..1 (centred on 0.5).
namespace rk {

[[nodiscard]] float PerlinNoise(float x, float y);

}  // namespace rk
