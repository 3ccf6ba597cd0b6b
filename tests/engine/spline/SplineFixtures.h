#pragma once
// Small tracks shared by the spline tests, the physics tests and the spline benchmark.
#include <cmath>
#include <vector>

#include "engine/spline/SplinePoint.h"

namespace rk::test {

/// A straight, level road 100 units long along +z from the origin, with uneven point spacing.
inline std::vector<SplinePoint> StraightTrackPoints() {
  return {SplinePoint({0, 0, 0}), SplinePoint({0, 0, 10}), SplinePoint({0, 0, 35}),
          SplinePoint({0, 0, 40}), SplinePoint({0, 0, 70}), SplinePoint({0, 0, 100})};
}

/// A short winding, hilly road: an S-bend, a climb and a dip, a banked turn, with turn radii
/// down to about 40 units and heights within +-15.
inline std::vector<SplinePoint> CurvedTrackPoints() {
  return {
      SplinePoint({0, 0, 0}),         SplinePoint({0, 0, 30}),          SplinePoint({8, 3, 60}),
      SplinePoint({30, 8, 85}),       SplinePoint({60, 12, 95}, -10.0f), SplinePoint({90, 10, 85}, -15.0f),
      SplinePoint({105, 4, 60}),      SplinePoint({100, -3, 30}),       SplinePoint({80, -8, 10}, 8.0f),
      SplinePoint({60, -10, 5}, 5.0f), SplinePoint({45, -6, 25}),         SplinePoint({40, 0, 55}),
      SplinePoint({42, 5, 90}),       SplinePoint({50, 8, 130}),        SplinePoint({55, 6, 170}),
  };
}

/// A closed, hilly oval about 480 units round (close it with `closed = true`; the first point
/// is not repeated). Its bends have a radius of 50.
inline std::vector<SplinePoint> LoopTrackPoints() {
  std::vector<SplinePoint> points;
  constexpr double kPiD = 3.14159265358979323846;
  // Two straights 80 long joined by half circles of radius 50, walked anticlockwise from above.
  for (int i = 0; i < 4; ++i) points.emplace_back(Vec3(50.0f, 0.0f, static_cast<float>(-40 + 20 * i)));
  for (int i = 0; i <= 8; ++i) {
    const double a = kPiD * i / 8.0;
    points.emplace_back(Vec3(static_cast<float>(50.0 * std::cos(a)), static_cast<float>(4.0 * std::sin(a)),
                             static_cast<float>(40.0 + 50.0 * std::sin(a))));
  }
  for (int i = 1; i < 4; ++i) points.emplace_back(Vec3(-50.0f, 0.0f, static_cast<float>(40 - 20 * i)));
  for (int i = 0; i < 8; ++i) {
    const double a = kPiD * i / 8.0;
    points.emplace_back(Vec3(static_cast<float>(-50.0 * std::cos(a)), static_cast<float>(-4.0 * std::sin(a)),
                             static_cast<float>(-40.0 - 50.0 * std::sin(a))));
  }
  return points;
}

/// A long race track generated from a smoothly wandering heading: `count` points about
/// `spacing` units apart (the defaults give about 2 km), hills within +-15 units, turns no
/// tighter than about 40 units.
inline std::vector<SplinePoint> LongTrackPoints(int count = 300, float spacing = 6.7f) {
  std::vector<SplinePoint> points;
  points.reserve(static_cast<std::size_t>(count));
  double heading = 0, x = 0, z = 0;
  for (int i = 0; i < count; ++i) {
    const double y = 11.0 * std::sin(i * 0.031) + 3.5 * std::sin(i * 0.093 + 0.4);
    const double bank = 12.0 * std::sin(i * 0.021 + 1.0);
    points.emplace_back(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
                        static_cast<float>(bank));
    heading += 0.09 * std::sin(i * 0.045) + 0.05 * std::sin(i * 0.17 + 1.3);
    x += spacing * std::sin(heading);
    z += spacing * std::cos(heading);
  }
  return points;
}

}  // namespace rk::test
