#pragma once
// How hard a race is at a saved level, from assets/difficulty.json: the opponents' pace, how hard
// a kart alongside the player steers into its lane, the catch-up's chance and speed, and the wind
// that blows the player's glide off a jump pad's road. Each is
// a curve over the saved level: straight lines between authored points, flat beyond the first and
// the last, so the game gets harder in steps a designer can read and never runs off a cliff.
//
//   difficulty.json  { "opponentPace": [[level, value], ...], "opponentAggression": [...],
//                      "catchupProbability": [...], "catchupSpeed": [...], "glideCrosswind": [...] }
#include <filesystem>
#include <vector>

#include "engine/math/Math.h"

namespace rk {
class DataNode;
}

namespace game {

/// Straight lines between (level, value) points, levels strictly rising; flat outside them.
struct LevelCurve {
  std::vector<rk::Vec2> points;
  [[nodiscard]] float At(int level) const;
  /// Reads `key` of `node`: at least one point, levels from 0 rising, each value in min..max.
  [[nodiscard]] static LevelCurve FromData(const rk::DataNode& node, const std::string& key, float min, float max);
};

struct DifficultyTuning {
  LevelCurve opponentPace;        ///< times the speed each opponent draws from its range
  LevelCurve opponentAggression;  ///< 0..1: how far a kart beside the player steers its lane into the player's
  LevelCurve catchupProbability;  ///< the chance a random catch-up starts when offered
  LevelCurve catchupSpeed;        ///< a catch-up's target speed, times the player's
  LevelCurve glideCrosswind;      ///< world units a second the wind pushes a jump pad's glide sideways, at its gusts

  /// The curves at a flat 1 (or 0 for the aggression), as the opponents' own values stand.
  [[nodiscard]] static DifficultyTuning Neutral(float catchupProbability, float catchupSpeed);
  /// Reads the file; an unknown key or a bad curve throws rk::DataError naming file and field.
  [[nodiscard]] static DifficultyTuning Load(const std::filesystem::path& file);
  [[nodiscard]] static DifficultyTuning FromData(const rk::DataNode& root);
};

/// The values of one level, taken once when an opponent joins the race.
struct Difficulty {
  float opponentPace = 1.0f;
  float opponentAggression = 0.0f;
  float catchupProbability = 0.0f;
  float catchupSpeed = 1.0f;
  float glideCrosswind = 0.0f;
  [[nodiscard]] static Difficulty At(const DifficultyTuning& tuning, int level);
};

}  // namespace game
