/*
 * Checks the numeric helpers against values that can be worked out by hand or against bounds that
 * must hold for many samples. Curves and gradients are evaluated between and beyond their keys,
 * random ranges are sampled repeatedly, and noise is tested for repeatability, smoothness and
 * spread.
 */
#include <gtest/gtest.h>

#include "engine/core/Curve.h"
#include "engine/core/Data.h"
#include "engine/core/Gradient.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"

namespace rk::test {
namespace {

TEST(Curve, HermiteBetweenKeysAndFlatTangentsEase) {
  const Curve line = Curve::Linear(0, 0, 1, 10);
  EXPECT_NEAR(line.Evaluate(0.25f), 2.5f, 1e-5f);
  // The two trailing zeros of each key are flat tangents. At t = 0.25 the blend is 3 * 0.0625 - 2
  // * 0.015625 = 0.15625, below the 0.25 of a straight line.
  const Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-5f);  // 3t^2 - 2t^3
}

TEST(Curve, WrapModesOutsideTheKeys) {
  Curve c = Curve::Linear(0, 0, 1, 1);
  struct Row {
    WrapMode mode;
    float t;
    float expected;
  };
  // With keys at 0 and 1, looping -0.25 lands on 0.75. Ping-pong runs backwards on the second
  // pass, so 1.25 gives 2 - 1.25 = 0.75, and forwards again on the third, so 2.25 gives 0.25.
  const Row rows[] = {
      {WrapMode::Clamp, 1.5f, 1.0f},   {WrapMode::Clamp, -0.5f, 0.0f},   {WrapMode::Loop, 1.25f, 0.25f},
      {WrapMode::Loop, -0.25f, 0.75f}, {WrapMode::PingPong, 1.25f, 0.75f}, {WrapMode::PingPong, 2.25f, 0.25f},
  };
  for (const Row& r : rows) {
    c.preWrap = c.postWrap = r.mode;
    EXPECT_NEAR(c.Evaluate(r.t), r.expected, 1e-5f) << "mode " << static_cast<int>(r.mode) << " t " << r.t;
  }
}

TEST(Curve, LoadsFromDataAndRejectsBadKeys) {
  const auto ok = DataFile::Parse(R"({"c": {"keys": [[0, 0], [0.1, 1], [1, 0]], "postWrap": "loop"}})", "curves.json");
  const Curve c = Curve::FromData(ok.root().Child("c"));
  EXPECT_NEAR(c.Evaluate(0.1f), 1.0f, 1e-5f);
  EXPECT_EQ(c.postWrap, WrapMode::Loop);
  const auto bad = DataFile::Parse(R"({"c": {"keys": [[0, "x"]]}})", "curves.json");
  try {
    (void)Curve::FromData(bad.root().Child("c"));
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    // The message must name the file and the path down to the offending key.
    EXPECT_NE(std::string(e.what()).find("curves.json: c.keys[0]"), std::string::npos) << e.what();
  }
}

TEST(Gradient, BlendsColourAndAlphaKeys) {
  const Gradient g = Gradient::TwoColor({1, 0, 0, 1}, {0, 0, 1, 0});
  const Color mid = g.Evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
  // Past the last key the end colour holds; it is not extrapolated.
  EXPECT_NEAR(g.Evaluate(2.0f).b, 1.0f, 1e-5f);
}

TEST(Random, SeededRunsReplayAndRangesKeepTheirBounds) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
  Random r(7);
  bool sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // integer ranges exclude the top
    const float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    const Vec2 c = r.InsideUnitCircle();
    ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f + 1e-5f);
    // Seeing 2 shows that the exclusive top has not cut off the last valid value as well.
    sawTop = sawTop || v == 2;
  }
  EXPECT_TRUE(sawTop);
  // An empty range returns its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(Noise, SmoothRepeatableAndInRange) {
  EXPECT_EQ(PerlinNoise(1.3f, 2.7f), PerlinNoise(1.3f, 2.7f));
  // Both start at the far end of the expected range, so samples can pull them apart.
  float lo = 1, hi = 0;
  for (int i = 0; i < 1000; ++i) {
    const float v = PerlinNoise(i * 0.137f, i * 0.071f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    EXPECT_LT(std::abs(PerlinNoise(i * 0.137f + 0.001f, i * 0.071f) - v), 0.01f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // Guards against a constant result, which would pass every check above.
  EXPECT_GT(hi - lo, 0.4f);
}

}  // namespace
}  // namespace rk::test
