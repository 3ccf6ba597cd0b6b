/*
 * Checks the game's own objects.json and the loader that turns it into a TrackObjectCatalogue. Two
 * tests load the real file and look up its kinds, templates and items, and one checks the slot
 * arithmetic by itself. The last test spoils one entry at a time in a parsed copy of that file, or
 * two where a case needs it, and expects Parse to refuse the text with a DataError. Several edits
 * address records by index, so reordering objects.json can break those cases with no change to the
 * loader.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "game/track/TrackObjectData.h"

namespace game::test {
namespace {

using Kind = GameConstant::UtilityObject::ObjectEnum;

// Parses the file anew on each call, so a caller may edit the result freely. A file that cannot be
// opened gives the parser empty input, which makes it throw.
nlohmann::json RealFile() {
  std::ifstream in(std::string(RAMKART_ASSET_DIR) + "/objects.json");
  return nlohmann::json::parse(in);
}

TEST(TrackObjectData, TheGamesFileIntroducesOneKindEveryFewLevels) {
  const TrackObjectCatalogue c = TrackObjectCatalogue::Load(std::string(RAMKART_ASSET_DIR) + "/objects.json");
  ASSERT_EQ(c.kinds.size(), 5u);
  int mixes = 0;
  // The comparison adds 1 for a match and 0 otherwise, so the sum is the number of Mix records.
  for (const TrackObjectKindData& k : c.kinds) mixes += k.kind == Kind::Mix;
  EXPECT_EQ(mixes, 1);
  EXPECT_NE(c.Find(c.population.jumpPad), nullptr);
  EXPECT_NE(c.Find(c.population.collectible), nullptr);
}

TEST(TrackObjectData, JumpPadSlotsCountAsThePopulationCountsThem) {
  // Slots are numbered from 0 and slot v qualifies when v / count is at most the share. For 26 and
  // 0.8 the limit is 20.8, so slots 0 to 20 qualify, which makes 21. For 10 and 0.25 they are 0, 1
  // and 2. A share of 1 still gives 10, since slot 10 does not exist.
  EXPECT_EQ(SlotsUpTo(26, 0.8f), 21);
  EXPECT_EQ(SlotsUpTo(10, 0.25f), 3);
  EXPECT_EQ(SlotsUpTo(10, 1.0f), 10);
  EXPECT_EQ(SlotsUpTo(0, 1.0f), 0);
}

// Returns a reference into j, so an edit through it changes the caller's document. A missing name
// throws instead of returning a new record, which would let a case edit something the loader never
// reads.
nlohmann::json& Template(nlohmann::json& j, const std::string& name) {
  for (nlohmann::json& t : j["templates"])
    if (t["name"] == name) return t;
  throw std::logic_error("no template " + name);
}

TEST(TrackObjectData, TheGamesTemplatesCarryTheirBehaviour) {
  const TrackObjectCatalogue c = TrackObjectCatalogue::Load(std::string(RAMKART_ASSET_DIR) + "/objects.json");
  for (const char* obstacle : {"Puddle", "Crate", "Barrier", "Barrel", "Cone"}) {
    const TrackObjectBehaviour& b = c.Find(obstacle)->behaviour;
    // Stops the test here because the lines below dereference both records.
    ASSERT_TRUE(b.pad && b.obstacle) << obstacle;
    EXPECT_TRUE(b.pad->isSlow) << obstacle;
    EXPECT_LT(b.pad->boostStrength, 0.0f) << obstacle;
  }
  EXPECT_TRUE(c.Find("Puddle")->behaviour.puddle);
  EXPECT_FALSE(c.Find("Puddle")->behaviour.obstacle->isDestructable);
  // The jump pad is the one thing that launches a glide mid-race, so a level's gliding follows
  // whether it carries jump pads: no kind's templates (nor their parts) carry a fan.
  EXPECT_TRUE(c.Find(c.population.jumpPad)->behaviour.fan);
  for (const TrackObjectKindData& kind : c.kinds)
    for (const std::string& name : kind.templates) {
      const TrackObjectTemplateData* t = c.Find(name);
      ASSERT_NE(t, nullptr) << name;
      EXPECT_FALSE(t->behaviour.fan) << kind.name << ": " << name;
      // One level of children is enough: a child that has children itself is refused at load, as a
      // case further down checks.
      for (const TrackObjectChild& child : t->children) EXPECT_FALSE(c.Find(child.of)->behaviour.fan) << name << ": " << child.of;
    }
  EXPECT_TRUE(c.Find("Coin")->behaviour.coinSpinSpeed);
  EXPECT_EQ(c.Find("FlyingCoin")->behaviour.collectibleCoinAmount, 2);
  ASSERT_TRUE(c.Find("ItemBox")->behaviour.itemBox);
  EXPECT_EQ(c.Find("ItemBox")->behaviour.itemBox->items.size(), 2u);
  ASSERT_NE(c.FindItem("Rocket"), nullptr);
  EXPECT_EQ(c.FindItem("Rocket")->kind, TrackItemData::Kind::Rocket);
}

// Bad data stops the load with the file and the field named, counts that cannot fit the slots
// among them (the slot choice would otherwise have nowhere to go).
TEST(TrackObjectData, ABadFileNamesTheFileAndTheField) {
  // One way to spoil the file. The edits are lambdas without captures, so they convert to plain
  // function pointers, and field is the text the error message must contain.
  struct Case {
    const char* what;
    void (*edit)(nlohmann::json&);
    const char* field;
  };
  const Case cases[] = {
      {"shares above the whole", [](nlohmann::json& j) { j["kinds"][1]["utilityDistribution"] = 0.9; }, "kinds[1].utilityDistribution"},
      {"mixed groups beyond the slots", [](nlohmann::json& j) { j["kinds"][4]["utilityDistribution"] = 30; }, "utilityDistribution"},
      {"jump pads beyond their slots",
       [](nlohmann::json& j) {
         // Both values change together because the position decides how many slots qualify. With
         // 26 slots, for example, 0.1 would leave slots 0, 1 and 2, too few for 5 pads.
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
      {"an unknown obstacle type", [](nlohmann::json& j) { Template(j, "Crate")["behaviour"]["obstacle"]["type"] = "Rock"; },
       "behaviour.obstacle.type"},
      {"an obstacle without a slowing pad", [](nlohmann::json& j) { Template(j, "Crate")["behaviour"]["pad"]["isSlow"] = false; },
       "behaviour"},
      {"a pad slower than the range", [](nlohmann::json& j) { Template(j, "Crate")["behaviour"]["pad"]["boostStrength"] = -50; },
       "behaviour.pad.boostStrength"},
      {"no cone bursts", [](nlohmann::json& j) { Template(j, "Cone")["behaviour"]["obstacle"]["utilityInstances"] = 0; },
       "behaviour.obstacle.utilityInstances"},
      {"a fan spinning no parts", [](nlohmann::json& j) { Template(j, "JumpPad")["behaviour"]["fan"]["spinGroup"] = "Nothing"; },
       "behaviour.fan.spinGroup"},
      {"a coin spinning no parts", [](nlohmann::json& j) { Template(j, "Coin")["behaviour"]["coin"]["spinGroup"] = "Nothing"; },
       "behaviour.coin.spinGroup"},
      {"a box of unknown items", [](nlohmann::json& j) { Template(j, "ItemBox")["behaviour"]["itemBox"]["items"][1] = "Banana"; },
       "behaviour.itemBox.items[1]"},
      {"a negative flying coin", [](nlohmann::json& j) { Template(j, "FlyingCoin")["behaviour"]["collectible"]["coinAmount"] = -1; },
       "behaviour.collectible.coinAmount"},
      {"a rocket that cannot lock on", [](nlohmann::json& j) { j["items"][1]["targetLockOnDistance"] = 1; }, "items[1].targetLockOnDistance"},
      {"an item of no kind", [](nlohmann::json& j) { j["items"][0]["kind"] = "banana"; }, "items[0].kind"},
      // A record a file may leave out is refused when it is there but not a record.
      {"a placement that is a number", [](nlohmann::json& j) { j["templates"][0]["placement"] = 5; }, "templates[0].placement"},
      {"a pad that is true", [](nlohmann::json& j) { Template(j, "Crate")["behaviour"]["pad"] = true; }, "behaviour.pad"},
      {"an unknown key in the coins' arc", [](nlohmann::json& j) { j["population"]["flyingCoins"]["wrap"] = 1; },
       "population.flyingCoins.wrap"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one edit from hiding or causing the error of the next.
    nlohmann::json j = RealFile();
    c.edit(j);
    try {
      (void)TrackObjectCatalogue::Parse(j.dump(), "objects.json");
      // Reached only when Parse accepted the spoiled text.
      ADD_FAILURE() << c.what << " loaded";
    } catch (const rk::DataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("objects.json"), std::string::npos) << c.what << ": " << message;
      // Looks for a substring, so a case may leave out the front of the path, such as the index of
      // the template.
      EXPECT_NE(message.find(c.field), std::string::npos) << c.what << ": " << message;
    }
  }
}

}  // namespace
}  // namespace game::test
