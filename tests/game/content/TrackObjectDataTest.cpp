/*
 * Tests the track object catalogue in two ways: the game's own objects.json must load and agree
 * with itself, and damaged variants of it must be refused. The variants are made in memory by
 * editing the parsed real file and handing the text back to the parser, so nothing on disk
 * changes. The edits address records by position, which ties them to the order of kinds in the
 * real file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "game/content/TrackObjectData.h"

namespace game::test {
namespace {

using Kind = GameConstant::UtilityObject::ObjectEnum;

nlohmann::json RealFile() {
  std::ifstream in(std::string(RAMKART_ASSET_DIR) + "/objects.json");
  return nlohmann::json::parse(in);
}

TEST(TrackObjectData, TheGamesFileIntroducesOneKindEveryFewLevels) {
  const TrackObjectCatalogue c = TrackObjectCatalogue::Load(std::string(RAMKART_ASSET_DIR) + "/objects.json");
  ASSERT_EQ(c.kinds.size(), 5u);
  int mixes = 0;
  for (const TrackObjectKindData& k : c.kinds) mixes += k.kind == Kind::Mix;
  EXPECT_EQ(mixes, 1);
  EXPECT_NE(c.Find(c.population.jumpPad), nullptr);
  EXPECT_NE(c.Find(c.population.collectible), nullptr);
}

TEST(TrackObjectData, JumpPadSlotsCountAsThePopulationCountsThem) {
  EXPECT_EQ(SlotsUpTo(26, 0.8f), 21);
  EXPECT_EQ(SlotsUpTo(10, 0.25f), 3);
  EXPECT_EQ(SlotsUpTo(10, 1.0f), 10);
  EXPECT_EQ(SlotsUpTo(0, 1.0f), 0);
}

// Bad data stops the load with the file and the field named, counts that cannot fit the slots
// among them (the slot choice would otherwise have nowhere to go).
TEST(TrackObjectData, ABadFileNamesTheFileAndTheField) {
  struct Case {
    const char* what;
    void (*edit)(nlohmann::json&);
    const char* field;
  };
  // The 0.9 in the first row is a valid share by itself and fails only together with the other
  // kinds' shares, unlike the 1.5 further down. The Mix record, at index 4, holds a number of
  // groups in the same field, hence the 30.
  const Case cases[] = {
      {"shares above the whole", [](nlohmann::json& j) { j["kinds"][1]["utilityDistribution"] = 0.9; }, "kinds[1].utilityDistribution"},
      {"mixed groups beyond the slots", [](nlohmann::json& j) { j["kinds"][4]["utilityDistribution"] = 30; }, "utilityDistribution"},
      {"jump pads beyond their slots",
       [](nlohmann::json& j) {
         // Both values change together so that the pads outnumber their slots. With 26 slots, for
         // example, 0.1 gives 2.6, rounded up to 3, for five pads.
         j["population"]["jumpPadCount"] = 5;
         j["population"]["jumpPadTrackPosition"] = 0.1;
       },
       "population.jumpPadCount"},
      {"no Mix record", [](nlohmann::json& j) { j["kinds"].erase(4); }, "kinds"},
      {"a kind twice", [](nlohmann::json& j) { j["kinds"][1]["kind"] = "Coins"; }, "kinds[1].kind"},
      {"an unknown template", [](nlohmann::json& j) { j["kinds"][0]["templates"][0] = "Nothing"; }, "kinds[0].templates[0]"},
      {"a share above 1", [](nlohmann::json& j) { j["kinds"][1]["utilityDistribution"] = 1.5; }, "kinds[1].utilityDistribution"},
      {"an empty remap", [](nlohmann::json& j) { j["population"]["percentRemap"] = {0.5, 0.5}; }, "population.percentRemap"},
      {"a child with children", [](nlohmann::json& j) { j["templates"][0]["children"] = {{{"of", "CoinRow3"}}}; }, "of"},
  };
  for (const Case& c : cases) {
    // A fresh parse for each case keeps one edit from leaking into the next.
    nlohmann::json j = RealFile();
    c.edit(j);
    try {
      (void)TrackObjectCatalogue::Parse(j.dump(), "objects.json");
      ADD_FAILURE() << c.what << " loaded";
    } catch (const rk::DataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("objects.json"), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find(c.field), std::string::npos) << c.what << ": " << message;
    }
  }
}

}  // namespace
}  // namespace game::test
