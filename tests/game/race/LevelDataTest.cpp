/*
 * Spoils good level data one field at a time and checks that the readers refuse it with a message
 * that points to the damage. Single level files are broken in memory and handed to ParseLevelData;
 * the level set file is broken on disk in a ScratchAssets folder, because LevelCatalogue::Load
 * reads a whole folder. In both tables a row holds a function that edits the parsed JSON and the
 * text fragments its error must contain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Data.h"
#include "game/race/LevelData.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// A missing or malformed file throws the JSON library's parse error here, outside the tests' try
// blocks, so damaged assets fail the test and do not pass as an expected refusal.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

const fs::path kAssets = RAMKART_ASSET_DIR;

// Each row breaks one field of a good level file; the message must name the file, the field
// path and what was expected.
TEST(LevelData, ABadLevelFileNamesTheFileTheFieldAndWhatWasExpected) {
  struct Row {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    std::string field;
    std::string expected;
  };
  // Indexes count from 0, so track.points[3] is the fourth point. The expected text may be just a
  // part of the wording, as it is searched for inside the message.
  const Row rows[] = {
      {"missing road width", [](nlohmann::json& j) { j["track"].erase("roadWidth"); }, "track.roadWidth", "expected"},
      {"missing finish lane", [](nlohmann::json& j) { j.erase("finishLane"); }, "finishLane", "expected"},
      {"gliding as text", [](nlohmann::json& j) { j["supportsGliding"] = "yes"; }, "supportsGliding", "true or false"},
      {"fog start as text", [](nlohmann::json& j) { j["look"]["fogStartDistance"] = "far"; },
       "look.fogStartDistance", "a number"},
      {"point with two numbers", [](nlohmann::json& j) { j["track"]["points"][3] = {1, 2}; }, "track.points[3]",
       "[x, y, z] or [x, y, z, roll]"},
      {"unknown prop shape", [](nlohmann::json& j) { j["finish"][0]["shape"] = "pyramid"; }, "finish[0].shape",
       "one of box"},
      {"colour out of range", [](nlohmann::json& j) { j["finishLane"]["landing"]["color"] = {2, 0, 0}; },
       "finishLane.landing.color", "expected"},
      {"out-of-bounds above the landing", [](nlohmann::json& j) { j["finishLane"]["outOfBounds"]["y"] = 0; },
       "finishLane.outOfBounds.y", "below the landing ground"},
      // Records a file may leave out are refused when they are there but not records.
      {"kerbs as a number", [](nlohmann::json& j) { j["track"]["kerbs"] = 3; }, "track.kerbs", "an object"},
      {"scenery as text", [](nlohmann::json& j) { j["scenery"] = "none"; }, "scenery", "an object"},
      {"too many verges",
       [](nlohmann::json& j) {
         j["verges"] = nlohmann::json::array();
         // 33 entries are one more than the limit of 32, and the count is what must be refused.
         for (int i = 0; i < 33; ++i) j["verges"].push_back({{"from", 0}, {"to", 1}, {"width", 1}});
       },
       "verges", "at most 32"},
      {"a ring too thin",
       [](nlohmann::json& j) {
         const nlohmann::json ring = {{"color", "#ffffff"}, {"radius", 2}, {"tube", 0}};
         j["scenery"]["planets"] = {
             {{"position", {0, 0, 0}}, {"radius", 1}, {"color", "#ffffff"}, {"ringProbability", 1}, {"ring", ring}}};
       },
       "scenery.planets[0].ring.tube", "a number in"},
  };
  const nlohmann::json good = ReadJson(kAssets / "levels" / "meadow.json");
  for (const Row& r : rows) {
    nlohmann::json broken = good;
    r.breakIt(broken);
    const rk::DataFile file = rk::DataFile::Parse(broken.dump(), "levels/meadow.json");
    try {
      (void)ParseLevelData(file.root(), "meadow");
      ADD_FAILURE() << r.what << ": accepted";
    } catch (const rk::DataError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("levels/meadow.json"), std::string::npos) << r.what << ": " << m;
      EXPECT_NE(m.find(r.field), std::string::npos) << r.what << ": " << m;
      EXPECT_NE(m.find(r.expected), std::string::npos) << r.what << ": " << m;
    }
  }
}

// A scratch copy of the asset folder's level data that a test may spoil.
struct ScratchAssets {
  fs::path dir;
  ScratchAssets() {
    // The running test's name is part of the folder name, so this struct has to be created inside
    // a test, where current_test_info() is not null.
    dir = fs::temp_directory_path() / ("ramkart-levels-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left. The folder must then exist before the copies,
    // since fs::copy creates the last directory of its target but not the parents.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(kAssets / "levels", dir / "levels", fs::copy_options::recursive);
    fs::copy(kAssets / "landingpads", dir / "landingpads", fs::copy_options::recursive);
  }
  ~ScratchAssets() { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the file is complete before a load
  // reads it.
  void WriteSets(const nlohmann::json& j) const { std::ofstream(dir / "levels" / "levelsets.json") << j.dump(2); }
  [[nodiscard]] nlohmann::json Sets() const { return ReadJson(dir / "levels" / "levelsets.json"); }
};

TEST(LevelData, ABadLevelSetFileStopsTheLoadWithItsOwnMessage) {
  struct Row {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    std::string mentions;
  };
  // A missing file is reported by its file name, a bad value by its key; "../game" is refused as a
  // list entry, so the message gives ABAlteredMapOrderSet[0].
  const Row rows[] = {
      {"a level with no file", [](nlohmann::json& j) { j["DefaultLevelSet"].push_back("swamp"); }, "swamp.json"},
      {"a name that is a path", [](nlohmann::json& j) { j["ABAlteredMapOrderSet"][0] = "../game"; },
       "ABAlteredMapOrderSet[0]"},
      {"an empty set", [](nlohmann::json& j) { j["DefaultLevelSet"] = nlohmann::json::array(); }, "DefaultLevelSet"},
      {"no pad layouts", [](nlohmann::json& j) { j.erase("landingPads"); }, "landingPads"},
      {"zero stages", [](nlohmann::json& j) { j["stagesPerLevel"] = 0; }, "stagesPerLevel"},
      {"a layout with no file", [](nlohmann::json& j) { j["landingPads"].push_back("nowhere"); }, "nowhere.json"},
  };
  for (const Row& r : rows) {
    // The folder is rebuilt for each row and removed as the row ends, so one row's damage cannot
    // reach the next.
    ScratchAssets scratch;
    nlohmann::json sets = scratch.Sets();
    r.breakIt(sets);
    scratch.WriteSets(sets);
    try {
      (void)LevelCatalogue::Load(scratch.dir);
      ADD_FAILURE() << r.what << ": accepted";
    } catch (const rk::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(r.mentions), std::string::npos) << r.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace game::test
