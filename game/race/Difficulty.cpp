/*
 * Turns authored difficulty curves into the plain numbers of one saved level. FromData reads and
 * checks the curves, and Difficulty::At samples them through LevelCurve::At. Range and order
 * checks happen at load, so the sampling relies on rising levels and does not test for them.
 */
#include "game/race/Difficulty.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Data.h"

namespace game {

float LevelCurve::At(int level) const {
  // A curve without points, as in a default-built tuning, gives 0.
  if (points.empty()) return 0.0f;
  const float x = static_cast<float>(level);
  if (x <= points.front().x) return points.front().y;
  if (x >= points.back().x) return points.back().y;
  // The two returns above leave x strictly between the end points, so hi has a point before it and
  // b.x is above a.x. Points (1, 1.0) and (5, 1.4) at level 3 give 1.0 + 0.4 * 2 / 4 = 1.2.
  const auto hi = std::upper_bound(points.begin(), points.end(), x, [](float v, const rk::Vec2& p) { return v < p.x; });
  const rk::Vec2 a = *(hi - 1), b = *hi;
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

LevelCurve LevelCurve::FromData(const rk::DataNode& node, const std::string& key, float min, float max) {
  LevelCurve c;
  const std::vector<rk::DataNode> items = node.Array(key, 1);
  for (const rk::DataNode& item : items) {
    const rk::Vec2 p = item.AsVec2();
    if (p.x < 0.0f || p.x > 1e6f) item.Fail("a level from 0 to 1000000 first");
    // Two points at one level would make At divide by zero.
    if (!c.points.empty() && p.x <= c.points.back().x) item.Fail("a level above the previous point's");
    if (p.y < min || p.y > max) item.Fail("a value from " + std::to_string(min) + " to " + std::to_string(max) + " second");
    c.points.push_back(p);
  }
  return c;
}

// A single point makes a curve flat at every level.
DifficultyTuning DifficultyTuning::Neutral(float catchupProbability, float catchupSpeed) {
  DifficultyTuning t;
  t.opponentPace.points = {{0.0f, 1.0f}};
  t.opponentAggression.points = {{0.0f, 0.0f}};
  t.catchupProbability.points = {{0.0f, catchupProbability}};
  t.catchupSpeed.points = {{0.0f, catchupSpeed}};
  t.glideCrosswind.points = {{0.0f, 0.0f}};
  return t;
}

DifficultyTuning DifficultyTuning::Load(const std::filesystem::path& file) { return FromData(rk::DataFile::Load(file).root()); }

DifficultyTuning DifficultyTuning::FromData(const rk::DataNode& root) {
  // Unknown keys fail first, so a misspelt curve name is reported itself.
  static const std::set<std::string> known{"opponentPace", "opponentAggression", "catchupProbability", "catchupSpeed", "glideCrosswind"};
  for (const std::string& key : root.Keys())
    if (!known.contains(key))
      root.Child(key).Fail("one of opponentPace, opponentAggression, catchupProbability, catchupSpeed, glideCrosswind");
  DifficultyTuning t;
  t.opponentPace = LevelCurve::FromData(root, "opponentPace", 0.5f, 2.0f);
  t.opponentAggression = LevelCurve::FromData(root, "opponentAggression", 0.0f, 1.0f);
  t.catchupProbability = LevelCurve::FromData(root, "catchupProbability", 0.0f, 1.0f);
  t.catchupSpeed = LevelCurve::FromData(root, "catchupSpeed", 0.5f, 3.0f);
  t.glideCrosswind = LevelCurve::FromData(root, "glideCrosswind", 0.0f, 50.0f);
  return t;
}

Difficulty Difficulty::At(const DifficultyTuning& tuning, int level) {
  // The values fill Difficulty by position and must follow its field order.
  return {tuning.opponentPace.At(level), tuning.opponentAggression.At(level), tuning.catchupProbability.At(level),
          tuning.catchupSpeed.At(level), tuning.glideCrosswind.At(level)};
}

}  // namespace game
