// Cost of the spline queries every kart makes: projection each physics step, evaluation and
// travel for placement and the camera. The track is about 2 km with a few hundred points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/spline/Spline.h"
#include "tests/engine/spline/SplineFixtures.h"

namespace {

/// How many inputs each bench cycles through (a power of two, so the index wraps with a mask).
constexpr std::size_t kInputs = 4096;

// Built on the first call and shared by the benchmarks that query it. Each of them calls this
// before its loop, so the cost of building stays out of their times; BM_Build measures that part.
const rk::Spline& Track() {
  static const rk::Spline spline(rk::test::LongTrackPoints());
  return spline;
}

/// Points where karts are: on or just off the road, a little above it. Made before timing.
std::vector<rk::Vec3> PointsNearTheRoad(std::size_t count) {
  // The fixed seed gives the same points on every run, so timings can be compared between runs.
  rk::Random random(42);
  std::vector<rk::Vec3> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const rk::SplineSample s = Track().Evaluate(random.Value());
    points.push_back(s.position + s.right * random.Range(-7.0f, 7.0f) + rk::Vec::Up * random.Range(0.0f, 3.0f));
  }
  return points;
}

std::vector<double> Percents(std::size_t count) {
  rk::Random random(7);
  std::vector<double> percents(count);
  for (double& p : percents) p = random.Value();
  return percents;
}

/// Times `query` on the inputs in turn, one input per iteration; `query(k)` asks about input k.
template <typename Query>
void Cycle(benchmark::State& state, Query&& query) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(query(i++ & (kInputs - 1)));
}

void BM_Project(benchmark::State& state) {
  const rk::Spline& spline = Track();
  const std::vector<rk::Vec3> points = PointsNearTheRoad(kInputs);
  Cycle(state, [&](std::size_t k) { return spline.Project(points[k]); });
  state.counters["length_m"] = spline.length();
  state.counters["pieces"] = static_cast<double>(spline.pieceCount());
}
BENCHMARK(BM_Project);

/// The same points searched only in a window round where they are, a little behind and ahead.
void BM_ProjectInRange(benchmark::State& state) {
  const rk::Spline& spline = Track();
  const std::vector<rk::Vec3> points = PointsNearTheRoad(kInputs);
  std::vector<double> near(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) near[k] = spline.Project(points[k]).percent;
  Cycle(state, [&](std::size_t k) {
    return spline.Project(points[k], std::max(0.0, near[k] - 0.05), std::min(1.0, near[k] + 0.1));
  });
}
BENCHMARK(BM_ProjectInRange);

void BM_ProjectFarFromTheRoad(benchmark::State& state) {
  const rk::Spline& spline = Track();
  rk::Random random(5);
  std::vector<rk::Vec3> points(kInputs);
  for (rk::Vec3& p : points) {
    const rk::SplineSample s = spline.Evaluate(random.Value());
    p = s.position + s.right * random.Range(-60.0f, 60.0f) + rk::Vec::Up * random.Range(-30.0f, 30.0f);
  }
  Cycle(state, [&](std::size_t k) { return spline.Project(points[k]); });
}
BENCHMARK(BM_ProjectFarFromTheRoad);

void BM_Evaluate(benchmark::State& state) {
  const rk::Spline& spline = Track();
  const std::vector<double> percents = Percents(kInputs);
  Cycle(state, [&](std::size_t k) { return spline.Evaluate(percents[k]); });
}
BENCHMARK(BM_Evaluate);

void BM_EvaluatePosition(benchmark::State& state) {
  const rk::Spline& spline = Track();
  const std::vector<double> percents = Percents(kInputs);
  Cycle(state, [&](std::size_t k) { return spline.EvaluatePosition(percents[k]); });
}
BENCHMARK(BM_EvaluatePosition);

void BM_Travel(benchmark::State& state) {
  const rk::Spline& spline = Track();
  const std::vector<double> percents = Percents(kInputs);
  Cycle(state, [&](std::size_t k) { return spline.Travel(percents[k], 12.0f); });
}
BENCHMARK(BM_Travel);

void BM_Build(benchmark::State& state) {
  const std::vector<rk::SplinePoint> points = rk::test::LongTrackPoints();
  for (auto _ : state) {
    // The spline is built and destroyed within each pass, so both are in the time.
    rk::Spline spline(points);
    benchmark::DoNotOptimize(spline.length());
  }
}
BENCHMARK(BM_Build);

}  // namespace
