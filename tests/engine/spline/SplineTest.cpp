/*
 * Tests the curve itself: evaluation by percent, direction frames, arc length, travel and
 * nearest-point projection. Several tests run over the same set of tracks, open and closed and
 * with different spline types. Projection is judged by BruteForce, which relies on
 * EvaluatePosition and the curve's length but not on Project, so the tests of evaluation and
 * length also support the projection tests. Random points come from fixed seeds, so a failing
 * index can be reproduced.
 */
#include "engine/spline/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "tests/engine/spline/SplineFixtures.h"

namespace rk {
namespace {

constexpr double kMillimetre = 1e-3;

// Widens to double before subtracting, so the comparison adds no float rounding of its own to
// errors near the tolerance.
double Dist(const Vec3& a, const Vec3& b) {
  return glm::length(glm::dvec3(a) - glm::dvec3(b));
}

/// Finds nearest distances without the spline's own search: dense samples of the curve between
/// two percents, made once, then a golden-section polish of every sampled dip that could hold
/// the nearest point.
class BruteForce {
 public:
  // Takes samples + 1 positions, both ends included. When from equals to, the step is 0 and the
  // samples coincide. The spline is held by reference and must outlive this object.
  BruteForce(const Spline& spline, double from = 0.0, double to = 1.0, int samples = 3000)
      : spline_(spline), from_(from), step_((to - from) / samples) {
    for (int i = 0; i <= samples; ++i) positions_.push_back(glm::dvec3(spline.EvaluatePosition(from + step_ * i)));
    distances_.resize(positions_.size());
  }

  // Measures the distance to the samples, then refines around the local minima close enough to the
  // best one to hide the true minimum. Several candidates are kept because on a bend two stretches
  // can be almost equally near and the sampled winner may be the wrong one.
  double Distance(const Vec3& point) {
    const glm::dvec3 p(point);
    if (step_ <= 0) return glm::length(positions_[0] - p);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      distances_[i] = glm::length(positions_[i] - p);
      best = std::min(best, distances_[i]);
    }
    // Arc length between neighbouring samples. A distance cannot change by more than the length
    // walked, so a dip that is more than this above the best sample cannot hold the nearest point.
    // For a curve 2000 long with 20000 samples it is 0.1.
    const double slack = step_ * spline_.lengthPrecise();
    const std::size_t last = positions_.size() - 1;
    double refined = best;
    for (std::size_t i = 0; i <= last; ++i) {
      const double di = distances_[i];
      // Equal neighbours count as a dip, so a flat bottom is not missed, and an end sample needs
      // just its one neighbour.
      const bool dip = (i == 0 || di <= distances_[i - 1]) && (i == last || di <= distances_[i + 1]);
      if (!dip || di > best + slack) continue;
      double a = from_ + step_ * static_cast<double>(i == 0 ? 0 : i - 1);
      // The bracket reaches one sample to either side and is cut off at the ends, so the search
      // does not leave the requested range.
      double b = from_ + step_ * static_cast<double>(std::min(i + 1, last));
      constexpr double kGolden = 0.6180339887498949;
      // Each round keeps 0.618 of the bracket, so 40 rounds shrink it to about 4e-9 of its width.
      for (int it = 0; it < 40; ++it) {
        const double c = b - kGolden * (b - a), e = a + kGolden * (b - a);
        if (Dist(spline_.EvaluatePosition(c), point) < Dist(spline_.EvaluatePosition(e), point)) b = e;
        else a = c;
      }
      refined = std::min(refined, Dist(spline_.EvaluatePosition(0.5 * (a + b)), point));
    }
    return refined;
  }

 private:
  const Spline& spline_;
  double from_, step_;
  std::vector<glm::dvec3> positions_;
  std::vector<double> distances_;
};

struct Track {
  std::string name;
  std::vector<SplinePoint> points;
  bool closed;
  SplineType type;
};

// The same curved points appear under three spline types and once closed, so a failure tied to one
// parameterisation or to the seam shows under its own name.
std::vector<Track> Tracks() {
  return {
      {"straight", test::StraightTrackPoints(), false, SplineType::Centripetal},
      {"curved", test::CurvedTrackPoints(), false, SplineType::Centripetal},
      {"curved uniform", test::CurvedTrackPoints(), false, SplineType::Uniform},
      {"curved chordal", test::CurvedTrackPoints(), false, SplineType::Chordal},
      {"curved closed", test::CurvedTrackPoints(), true, SplineType::Centripetal},
      {"loop", test::LoopTrackPoints(), true, SplineType::Centripetal},
      // Hairpins far tighter than any track's: the pieces bow well away from their chords and
      // many test points sit near the centres of the bends.
      {"hairpins", {SplinePoint({0, 0, 0}), SplinePoint({0, 0, 20}), SplinePoint({4, 1, 26}), SplinePoint({10, 2, 24}),
                    SplinePoint({12, 2, 16}), SplinePoint({14, 1, 6}), SplinePoint({20, 0, 3}), SplinePoint({25, 0, 8}),
                    SplinePoint({24, 0, 30})},
       false, SplineType::Centripetal},
  };
}

TEST(Spline, PassesThroughEveryControlPoint) {
  for (const Track& track : Tracks()) {
    SCOPED_TRACE(track.name);
    const Spline spline(track.points, track.closed, track.type);
    EXPECT_LT(Dist(spline.EvaluatePosition(0.0), track.points.front().position), kMillimetre);
    // A closed spline ends where it began, at the first point rather than the last listed one.
    const Vec3 end = track.closed ? track.points.front().position : track.points.back().position;
    EXPECT_LT(Dist(spline.EvaluatePosition(1.0), end), kMillimetre);
    for (const SplinePoint& p : track.points) {
      const SplineSample s = spline.Project(p.position);
      EXPECT_LT(Dist(s.position, p.position), kMillimetre);
      // The percent of a projection names the same place when evaluated.
      EXPECT_LT(Dist(spline.EvaluatePosition(s.percent), p.position), kMillimetre);
    }
  }
}

TEST(Spline, StraightRoadIsLevelAndEvenlyParameterised) {
  const Spline spline(test::StraightTrackPoints());
  EXPECT_NEAR(spline.length(), 100.0f, 1e-4f);
  for (double z : {0.0, 5.0, 10.0, 37.5, 70.0, 99.0}) {
    // Control points lie at z = 0, 10, 35, 40, 70 and 100, yet percent follows length and not
    // point index: 0.375 gives z = 37.5, between the third and fourth points.
    const SplineSample s = spline.Evaluate(z / 100.0);
    EXPECT_LT(Dist(s.position, Vec3(0, 0, static_cast<float>(z))), 1e-4) << z;
    EXPECT_LT(Dist(s.forward, Vec::Forward), 1e-5);
    EXPECT_LT(Dist(s.up, Vec::Up), 1e-5);
    EXPECT_LT(Dist(s.right, Vec::Right), 1e-5);
    EXPECT_DOUBLE_EQ(s.percent, z / 100.0);
  }
}

TEST(Spline, FrameFollowsTheCurveAndItsBanking) {
  const Spline spline(test::CurvedTrackPoints());
  for (double p = 0.0; p <= 1.0; p += 0.01) {
    const SplineSample s = spline.Evaluate(p);
    // A central difference over 1e-4 on either side approximates the tangent; at the two ends the
    // clamp makes it one-sided.
    const Vec3 ahead = spline.EvaluatePosition(std::min(p + 1e-4, 1.0));
    const Vec3 behind = spline.EvaluatePosition(std::max(p - 1e-4, 0.0));
    EXPECT_GT(glm::dot(s.forward, Normalized(ahead - behind)), 0.9999f) << p;
    EXPECT_NEAR(glm::dot(s.forward, s.up), 0.0f, 1e-5f);
    EXPECT_LT(Dist(s.right, s.rotation * Vec::Right), 1e-5);
    EXPECT_LT(Dist(s.up, s.rotation * Vec::Up), 1e-5);
    EXPECT_LT(Dist(s.forward, s.rotation * Vec::Forward), 1e-5);
  }
  // Unbanked: level sideways. Banked by a positive roll: the right edge is raised.
  const Spline level({SplinePoint({0, 0, 0}), SplinePoint({10, 5, 10}), SplinePoint({20, 0, 30})});
  EXPECT_NEAR(level.Evaluate(0.4).right.y, 0.0f, 1e-6f);
  const Spline banked({SplinePoint({0, 0, 0}, 20.0f), SplinePoint({0, 0, 10}, 20.0f), SplinePoint({0, 0, 20}, 20.0f)});
  const SplineSample b = banked.Evaluate(0.5);
  // A roll of 20 degrees gives the right vector y = 0.342 and the up vector x = -0.342.
  EXPECT_NEAR(b.right.y, std::sin(20.0f * kDeg2Rad), 1e-5f);
  EXPECT_NEAR(b.up.x, -std::sin(20.0f * kDeg2Rad), 1e-5f);
}

TEST(Spline, AuthoredNormalsBecomeTheUpDirection) {
  SplinePoint a({0, 0, 0}), b({0, 0, 10}), c({0, 0, 20});
  const Vec3 tilted = Normalized(Vec3(-1, 1, 0));  // leaning left: the right edge rises 45 degrees
  a.normal = b.normal = c.normal = tilted;
  const Spline spline({a, b, c});
  EXPECT_LT(Dist(spline.Evaluate(0.3).up, tilted), 1e-5);
  // Up is (-0.707, 0.707, 0) and forward is +z, which makes right (0.707, 0.707, 0).
  EXPECT_NEAR(spline.Evaluate(0.3).right.y, std::sin(45.0f * kDeg2Rad), 1e-5f);
}

TEST(Spline, PercentIsTheFractionOfArcLength) {
  for (const Track& track : Tracks()) {
    SCOPED_TRACE(track.name);
    const Spline spline(track.points, track.closed, track.type);
    // Measure the curve as a fine polyline and compare with the percent it was walked to.
    constexpr int kSteps = 20000;
    double walked = 0;
    Vec3 prev = spline.EvaluatePosition(0.0);
    for (int i = 1; i <= kSteps; ++i) {
      const double p = static_cast<double>(i) / kSteps;
      const Vec3 pos = spline.EvaluatePosition(p);
      walked += Dist(prev, pos);
      prev = pos;
      // Compared at ten places along the curve, so that stretches that are too long and too short
      // cannot cancel out by the end.
      if (i % 2000 == 0) {
        EXPECT_NEAR(walked, p * spline.lengthPrecise(), 5e-3) << p;
      }
    }
  }
}

TEST(Spline, TravelAndCalculateLengthRoundTrip) {
  const Spline spline(test::CurvedTrackPoints());
  const double length = spline.lengthPrecise();
  for (double from : {0.0, 0.1, 0.42, 0.8}) {
    // The largest step from the last start still fits: the track is over 200 long, so 0.2 of it
    // exceeds 33.3. Clamping at the end would spoil the way back.
    for (float distance : {0.5f, 7.0f, 33.3f}) {
      const double to = spline.Travel(from, distance);
      EXPECT_NEAR(spline.CalculateLength(from, to), distance, 1e-4f) << from << " " << distance;
      const double back = spline.Travel(to, distance, Direction::Backward);
      EXPECT_NEAR(back, from, 1e-9);
      // Walking the polyline of a short stretch gives the same distance.
      if (distance < 1.0f) {
        EXPECT_NEAR(Dist(spline.EvaluatePosition(from), spline.EvaluatePosition(to)), distance, 1e-3);
      }
    }
  }
  EXPECT_NEAR(spline.CalculateLength(0.7, 0.2), 0.5 * length, 1e-3);
  EXPECT_NEAR(spline.CalculateLength(), length, 1e-3);
}

TEST(Spline, TravelClampsOnOpenSplinesAndWrapsOnClosedOnes) {
  const Spline open(test::CurvedTrackPoints());
  const float length = open.length();
  struct Case {
    double from;
    float distance;
    Direction direction;
    double expected;
  };
  const Case cases[] = {
      {0.5, 2.0f * length, Direction::Forward, 1.0},
      {0.5, 2.0f * length, Direction::Backward, 0.0},
      {0.0, 10.0f, Direction::Backward, 0.0},
      {1.0, 10.0f, Direction::Forward, 1.0},
      {0.5, 0.25f * length, Direction::Backward, 0.25},
      {-3.0, 0.0f, Direction::Forward, 0.0},  // out-of-range starts are clamped too
  };
  for (const Case& c : cases) EXPECT_NEAR(open.Travel(c.from, c.distance, c.direction), c.expected, 1e-6);

  const Spline closed(test::CurvedTrackPoints(), true);
  // 0.9 + 0.2 = 1.1 passes the seam and becomes 0.1; backwards, 0.1 - 0.2 = -0.1 becomes 0.9.
  EXPECT_NEAR(closed.Travel(0.9, 0.2f * closed.length()), 0.1, 1e-6);
  EXPECT_NEAR(closed.Travel(0.1, 0.2f * closed.length(), Direction::Backward), 0.9, 1e-6);
}

TEST(Spline, ProjectFindsTheGlobalNearestPoint) {
  for (const Track& track : Tracks()) {
    SCOPED_TRACE(track.name);
    const Spline spline(track.points, track.closed, track.type);
    BruteForce brute(spline);
    Random random(1234);
    for (int i = 0; i < 1000; ++i) {
      // Points around the road: mostly near it, some well off to the side or above.
      const SplineSample on = spline.Evaluate(random.Value());
      // About four in five points stay within 8 units sideways; the rest reach up to 60, where
      // distant stretches compete for nearest.
      const float side = random.Value() < 0.8f ? random.Range(-8.0f, 8.0f) : random.Range(-60.0f, 60.0f);
      const Vec3 point = on.position + on.right * side + Vec::Up * random.Range(-5.0f, 10.0f) +
                         random.InsideUnitSphere() * 2.0f;
      const SplineSample s = spline.Project(point);
      const double expected = brute.Distance(point);
      // Compares distances rather than percents, since near the centre of a bend different places
      // can be equally near.
      ASSERT_NEAR(Dist(s.position, point), expected, kMillimetre) << "point " << i;
      ASSERT_LT(Dist(spline.EvaluatePosition(s.percent), s.position), kMillimetre);
    }
  }
}

TEST(Spline, ProjectStaysInsideTheRequestedRange) {
  const Spline spline(test::CurvedTrackPoints());
  Random random(99);
  struct Range {
    double from, to;
  };
  // {0.5, 0.5} leaves one place to answer with, and on this open spline the reversed {0.8, 0.2}
  // means the same as {0.2, 0.8}.
  const Range ranges[] = {{0.0, 0.3}, {0.25, 0.75}, {0.6, 1.0}, {0.5, 0.5}, {0.8, 0.2}};
  for (const Range& r : ranges) {
    const double lo = std::min(r.from, r.to), hi = std::max(r.from, r.to);
    BruteForce brute(spline, lo, hi, 2000);
    for (int i = 0; i < 300; ++i) {
      // Taken from the whole curve, so many points have their nearest place outside the range and
      // the answer has to be held inside.
      const Vec3 point = spline.EvaluatePosition(random.Value()) + random.InsideUnitSphere() * 20.0f;
      const SplineSample s = spline.Project(point, r.from, r.to);
      EXPECT_GE(s.percent, lo - 1e-9);
      EXPECT_LE(s.percent, hi + 1e-9);
      ASSERT_NEAR(Dist(s.position, point), brute.Distance(point), kMillimetre)
          << r.from << ".." << r.to << " point " << i;
    }
  }
  // A range that excludes the nearest stretch answers with the nearest point it does include.
  const SplineSample clipped = spline.Project(spline.EvaluatePosition(0.1), 0.5, 1.0);
  EXPECT_GE(clipped.percent, 0.5);
}

TEST(Spline, ProjectOnAClosedSplineCanWrapItsRange) {
  const Spline spline(test::CurvedTrackPoints(), true);
  const Vec3 nearStart = spline.EvaluatePosition(0.01) + Vec3(0, 1, 0);
  // On a closed spline a range from 0.9 to 0.1 runs through the seam, 0.9 to 1 and 0 to 0.1,
  // instead of being swapped as on an open one.
  const SplineSample s = spline.Project(nearStart, 0.9, 0.1);
  EXPECT_NEAR(s.percent, 0.01, 1e-4);
  const SplineSample excluded = spline.Project(spline.EvaluatePosition(0.5), 0.9, 0.1);
  EXPECT_TRUE(excluded.percent >= 0.9 || excluded.percent <= 0.1);
}

TEST(Spline, LongTrackProjectionIsExact) {
  const Spline spline(test::LongTrackPoints());
  // 300 points leave 299 gaps of 6.7 units, about 2000 in all.
  EXPECT_GT(spline.length(), 1800.0f);
  EXPECT_LT(spline.length(), 2200.0f);
  BruteForce brute(spline, 0.0, 1.0, 20000);
  Random random(2024);
  for (int i = 0; i < 150; ++i) {
    const SplineSample on = spline.Evaluate(random.Value());
    const Vec3 point = on.position + on.right * random.Range(-12.0f, 12.0f) + random.InsideUnitSphere() * 3.0f;
    const SplineSample s = spline.Project(point);
    ASSERT_NEAR(Dist(s.position, point), brute.Distance(point), kMillimetre) << i;
  }
}

TEST(Spline, DegenerateInputsStaySane) {
  const Spline empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.length(), 0.0f);
  EXPECT_EQ(empty.Evaluate(0.5).position, Vec3(0.0f));
  EXPECT_EQ(empty.Project(Vec3(1, 2, 3)).percent, 0.0);
  // With nothing to travel along, the start percent comes back unchanged.
  EXPECT_EQ(empty.Travel(0.3, 5.0f), 0.3);

  const Spline single({SplinePoint({1, 2, 3})});
  EXPECT_EQ(single.length(), 0.0f);
  EXPECT_EQ(single.Evaluate(0.7).position, Vec3(1, 2, 3));
  EXPECT_EQ(single.Project(Vec3(9, 9, 9)).position, Vec3(1, 2, 3));

  // Repeated points are one point; the curve still runs through the rest.
  const Spline repeated({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 0}), SplinePoint({0, 0, 50}),
                         SplinePoint({0, 0, 50}), SplinePoint({0, 0, 100})});
  EXPECT_NEAR(repeated.length(), 100.0f, 1e-4f);
  EXPECT_LT(Dist(repeated.Evaluate(0.5).position, Vec3(0, 0, 50)), 1e-4);
  // A piece of zero length has no direction, and normalising one is how NaN could get into
  // forward.
  EXPECT_FALSE(std::isnan(repeated.Evaluate(0.25).forward.x));

  // Out-of-range and NaN percents land on the ends.
  const Spline straight(test::StraightTrackPoints());
  EXPECT_EQ(straight.Evaluate(-1.0).position, Vec3(0, 0, 0));
  EXPECT_LT(Dist(straight.Evaluate(2.0).position, Vec3(0, 0, 100)), 1e-4);
  // NaN compares false with everything, so a plain min or max clamp may let it through; here it
  // has to land on the start.
  EXPECT_EQ(straight.Evaluate(std::numeric_limits<double>::quiet_NaN()).position, Vec3(0, 0, 0));
}

// Points that are not finite, or far beyond any level, give a useless curve but never an
// undefined conversion (the sanitizer build checks this).
TEST(Spline, PointsThatAreNotFiniteOrHugeBuildWithoutUndefinedConversions) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<SplinePoint>> cases = {
      {SplinePoint({0, 0, 0}), SplinePoint({0, 0, nan}), SplinePoint({0, 0, 100}), SplinePoint({0, 0, 200})},
      {SplinePoint({0, 0, 0}), SplinePoint({inf, 0, 0}), SplinePoint({0, 0, 100}), SplinePoint({0, 0, 200})},
      {SplinePoint({0, 0, 0}), SplinePoint({0, 0, -2147483649.0f}), SplinePoint({0, 0, 3e38f}),
       SplinePoint({0, 0, 200})},
  };
  for (const auto& points : cases) {
    // No values are checked: the results are dropped, and the test passes if building and the
    // three queries run to the end.
    const Spline spline(points);
    (void)spline.Evaluate(0.5);
    (void)spline.Project(Vec3(1, 0, 50));
    (void)spline.CalculateLength(0.0, 1.0);
  }
}

TEST(Spline, RebuildingChangesTheVersion) {
  Spline spline(test::StraightTrackPoints());
  const auto before = spline.version();
  spline.SetPoints(test::CurvedTrackPoints());
  EXPECT_NE(spline.version(), before);
  // The straight track was 100 long, so this shows the new points are in use.
  EXPECT_GT(spline.length(), 200.0f);
}

}  // namespace
}  // namespace rk
