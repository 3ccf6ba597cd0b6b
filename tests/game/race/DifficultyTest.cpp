// The difficulty curves over the saved level: their reading, their refusals and the authored climb.
#include <gtest/gtest.h>

#include "engine/core/Data.h"
#include "game/race/Difficulty.h"
#include "game/app/GameAssets.h"

namespace game::test {
namespace {

// Between two points the value runs in a straight line: level 15 is halfway from 10 to 20 and
// reads 1.5, and level 40 is halfway from 20 to 60 and reads 2 + (0 - 2) * 0.5 = 1. Level 0 takes
// the first point's value, and the largest int takes the last one's.
TEST(Difficulty, ACurveIsStraightBetweenItsPointsAndFlatBeyondThem) {
  LevelCurve c;
  c.points = {{10.0f, 1.0f}, {20.0f, 2.0f}, {60.0f, 0.0f}};
  struct Row {
    int level;
    float value;
  };
  for (const Row& r : {Row{0, 1.0f}, Row{10, 1.0f}, Row{15, 1.5f}, Row{20, 2.0f}, Row{40, 1.0f}, Row{60, 0.0f}, Row{2147483647, 0.0f}})
    EXPECT_FLOAT_EQ(c.At(r.level), r.value) << "level " << r.level;
}

TEST(Difficulty, ABadFileIsRefusedNamingTheField) {
  // The outer braces are left off so that a row can append a key, or replace the first curve and
  // keep the text from "opponentAggression" on.
  const std::string good = R"("opponentPace": [[0, 1]], "opponentAggression": [[0, 0]], "catchupProbability": [[0, 0.2]], "catchupSpeed": [[0, 1.2]], "glideCrosswind": [[0, 0]])";
  EXPECT_NO_THROW((void)DifficultyTuning::FromData(rk::DataFile::Parse("{" + good + "}", "difficulty.json").root()));
  struct Row {
    std::string text, field;
  };
  // In order: an unknown key, level 0 given twice (the second point, index 1, is blamed), a pace
  // of 9, and a curve with no points.
  for (const Row& r : {Row{"{" + good + R"(, "opponentPase": [[0, 1]]})", "opponentPase"},
                       Row{R"({"opponentPace": [[0, 1], [0, 1.1]], )" + good.substr(good.find("\"opponentAggression")) + "}", "opponentPace[1]"},
                       Row{R"({"opponentPace": [[0, 9]], )" + good.substr(good.find("\"opponentAggression")) + "}", "opponentPace[0]"},
                       Row{R"({"opponentPace": [], )" + good.substr(good.find("\"opponentAggression")) + "}", "opponentPace"}}) {
    try {
      (void)DifficultyTuning::FromData(rk::DataFile::Parse(r.text, "difficulty.json").root());
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const rk::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("difficulty.json"), std::string::npos) << what;
      EXPECT_NE(what.find(r.field), std::string::npos) << what;
    }
  }
}

TEST(Difficulty, TheAuthoredCurvesNeverGetEasierAsTheLevelsRise) {
  // Another test in the same process may have loaded the assets already.
  if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
  const DifficultyTuning& t = *GameAssets::Get().difficulty;
  Difficulty last = Difficulty::At(t, 0);
  for (int level = 1; level <= 300; ++level) {
    const Difficulty d = Difficulty::At(t, level);
    EXPECT_GE(d.opponentPace, last.opponentPace) << "level " << level;
    EXPECT_GE(d.opponentAggression, last.opponentAggression) << "level " << level;
    EXPECT_GE(d.catchupProbability, last.catchupProbability) << "level " << level;
    EXPECT_GE(d.glideCrosswind, last.glideCrosswind) << "level " << level;
    last = d;
  }
  // The loop accepts equal neighbours, so curves that stay flat would pass it; this strict check
  // demands a real rise between levels 0 and 60.
  EXPECT_GT(Difficulty::At(t, 60).opponentAggression, Difficulty::At(t, 0).opponentAggression);
}

}  // namespace
}  // namespace game::test
