// The ways a player could lose progress to the save, each a row: what the data folder holds,
// what the game does with it, and what must be true afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "../../engine/prefs/SaveFolder.h"
#include "../GameFixture.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "game/race/GameState.h"
#include "game/progression/UserProgression.h"
#include "game/screens/widgets/SaveNotice.h"
#include "../TheGame.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using rk::PreferenceStore;

// The same number as the 2147483647 written out in the save texts below, so a row can compare a
// loaded value with it.
constexpr int kIntMax = std::numeric_limits<int>::max();

// Holds one running game and the helpers the rows share. A row first puts files into the save
// folder, then calls StartOver, and only then uses state or upgrades().
class SavedProgress : public rk::test::SaveFolder {
 public:
  /// The race scene started over the store in `save`, with the game's load checks, as the app does.
  void StartOver(const fs::path& save) {
    // The order matters: the checks read the store through f->prefs(), so it must be installed
    // first, and they come before StartRace so that the race begins with values already put right.
    f->engine.SetPrefs(std::make_unique<PreferenceStore>(save));
    GameState::CheckSavedProgress(f->prefs(), GameAssets::Get().userProgression.get());
    TheGame().saveNoticeTold = false;
    f->StartRace();
    state = TheGame().gameState.Get();
  }
  /// A save as the game writes it, with these ints and coins.
  static std::string SaveText(const std::string& ints, const std::string& coins) {
    // Both arguments are pasted in as raw JSON, so odd numbers reach the parser exactly as a row
    // spells them. The ints come without their braces: `"level": 3` with coins 2500000000 gives
    // `"ints": {"level": 3}` and `"floats": {"coins": 2500000000}`.
    return R"({"version": 1, "ints": {)" + ints + R"(}, "floats": {"coins": )" + coins +
           R"(}, "strings": {"playerName": "Ana"}})";
  }
  // The success flag is set before the change to EndGame, so that the end of the race is handled
  // as a win.
  void WinRace() {
    state->StartGame();
    state->postGameSuccess = true;
    GameState::SetGameState(TheGame(), EGameState::EndGame);
  }
  // Dereferences state, so it may be called only after StartOver.
  [[nodiscard]] UserProgression& upgrades() const { return *state->userProgression; }

  std::unique_ptr<GameFixture> f;  ///< a fresh game for each row
  // Borrowed from TheGame() by StartOver, not owned; each row gets a new one along with its fresh
  // game.
  GameState* state = nullptr;
};

// The rows run in turn, each with an emptied folder and a new game. A failed ASSERT returns from
// that row's lambda only, so the rows after it still run.
TEST_F(SavedProgress, EveryWayToLoseProgressKeepsItOrSaysSo) {
  struct Row {
    const char* name;
    // The fixture comes in as a parameter because the lambdas capture nothing.
    std::function<void(SavedProgress&)> run;
  };
  const Row rows[] = {
      {"a folder that cannot be written: progress stays in memory, the player is told once, the next save retries",
       [](SavedProgress& t) {
         const fs::path blocker = t.dir / "blocker";  // a regular file where the folder should be: works as root too
         Write(blocker, "");
         t.StartOver(blocker / "prefs.json");
         t.state->AddCoins(36.0, false);
         EXPECT_FALSE(t.f->prefs().Save());
         ASSERT_TRUE(t.f->prefs().saveError().has_value());
         // The system's own wording ties the failure to the blocker file and not to some other
         // cause.
         EXPECT_NE(t.f->prefs().saveError()->find("Not a directory"), std::string::npos) << *t.f->prefs().saveError();
         // Still dirty after the failed write: the coins count as unsaved, which leaves them for
         // the next Save to write.
         EXPECT_TRUE(t.f->prefs().dirty());
         EXPECT_EQ(TheGame().coins, 36.0);
         t.f->Frames(1);
         const auto* notice = t.f->engine.FindObjectOfType<SaveNotice>();
         ASSERT_NE(notice, nullptr);
         EXPECT_TRUE(TheGame().saveNoticeTold);
         EXPECT_EQ(notice->gameObject().GetComponent<rk::CanvasGroup>()->alpha, 1.0f);
         fs::remove(blocker);  // the folder can be written again: the next save goes through
         EXPECT_TRUE(t.f->prefs().Save());
         EXPECT_FALSE(t.f->prefs().saveError().has_value());
         // A second store opened on the same path reads from disk, so this shows that the coins
         // reached the file and not just memory.
         EXPECT_EQ(PreferenceStore(blocker / "prefs.json").GetDouble("coins"), 36.0);
       }},
      {"a truncated save comes back from the backup; the damaged file is kept aside",
       [](SavedProgress& t) {
         {
           // The inner scope ends this store before the file is cut short underneath it. The two
           // saves hold different levels, so the level loaded later tells which file it came from:
           // 4 is the save, 3 the backup.
           PreferenceStore p(t.file);
           p.SetInt("level", 3);
           ASSERT_TRUE(p.Save());
           p.SetInt("level", 4);
           ASSERT_TRUE(p.Save());  // the save of level 3 is now the backup
         }
         const std::string whole = Read(t.file);
         // Half of the text lacks the closing brace of the outer object, so it can't be parsed as
         // a whole.
         t.Write(whole.substr(0, whole.size() / 2));
         t.StartOver(t.file);
         EXPECT_TRUE(t.f->prefs().recovered());
         EXPECT_EQ(TheGame().level, 3);
         EXPECT_EQ(Read(t.dir / "prefs.json.corrupt"), whole.substr(0, whole.size() / 2));
       }},
      {"a damaged save and a damaged backup start from defaults, both kept aside",
       [](SavedProgress& t) {
         t.Write(R"({"ints": {"level": 4)");
         Write(t.dir / "prefs.json.bak", "garbage");
         t.StartOver(t.file);
         EXPECT_FALSE(t.f->prefs().recovered());
         EXPECT_EQ(TheGame().level, 0);
         EXPECT_EQ(Read(t.dir / "prefs.json.corrupt"), R"({"ints": {"level": 4)");
         // Each damaged file is kept under its own name plus .corrupt, so the backup's copy
         // doesn't replace the copy of the save.
         EXPECT_EQ(Read(t.dir / "prefs.json.bak.corrupt"), "garbage");
       }},
      {"a save of another shape is kept aside before anything is written over it",
       [](SavedProgress& t) {
         // Valid JSON, but level and coins stand at the top instead of inside "ints" and "floats".
         t.Write(R"({"level":3,"coins":250})");
         t.StartOver(t.file);
         EXPECT_TRUE(t.f->prefs().Save());
         EXPECT_EQ(Read(t.dir / "prefs.json.corrupt"), R"({"level":3,"coins":250})");
       }},
      {"unknown sections are kept aside, and what can be read is kept",
       [](SavedProgress& t) {
         // The copy kept aside is the whole text, including the level that was read successfully.
         const std::string text = R"({"version": 1, "ints": {"level": 6}, "gems": {"red": 4}})";
         t.Write(text);
         t.StartOver(t.file);
         EXPECT_EQ(TheGame().level, 6);
         EXPECT_EQ(Read(t.dir / "prefs.json.corrupt"), text);
       }},
      {"a newer version's save is read but never written over",
       [](SavedProgress& t) {
         const std::string text = R"({"version": 2, "ints": {"level": 3}, "floats": {"coins": 250}, "gems": {}})";
         t.Write(text);
         t.StartOver(t.file);
         EXPECT_EQ(TheGame().level, 3);
         // Changes the balance so that there is something to save; the refusal must hold even
         // then, and the file must stay as it was to the last character.
         t.state->AddCoins(10.0, false);
         EXPECT_FALSE(t.f->prefs().Save());
         ASSERT_TRUE(t.f->prefs().saveError().has_value());
         EXPECT_NE(t.f->prefs().saveError()->find("newer version"), std::string::npos);
         EXPECT_EQ(Read(t.file), text);
       }},
      {"winning at the highest level keeps it there",
       [](SavedProgress& t) {
         t.Write(SaveText(R"("level": 2147483647)", "10"));
         t.StartOver(t.file);
         // One more level would overflow an int here, so the level has to stay put, both in the
         // game and on disk.
         t.WinRace();
         EXPECT_EQ(TheGame().level, kIntMax);
         EXPECT_EQ(PreferenceStore(t.file).GetInt("level"), kIntMax);
       }},
      {"values out of range are put right one by one, the rest kept, the file kept aside",
       [](SavedProgress& t) {
         // Four values are out of range: the level, both upgrade stages and the coins. The haptics
         // value of -1 is not one of them.
         const std::string text = SaveText(R"("level": -5, "Upgrade_Speed": 2147483647, "Upgrade_Coins": -2147483648, "haptics": -1)", "-1e9");
         t.Write(text);
         t.StartOver(t.file);
         EXPECT_EQ(TheGame().coins, 0.0);
         EXPECT_EQ(TheGame().level, 0);
         // Taken from the upgrade table, so the row still holds if the number of stages changes.
         const int last = t.upgrades().Definition(UpgradeType::Speed).stages;
         EXPECT_EQ(t.upgrades().GetUpgradeStage(UpgradeType::Speed), last);
         EXPECT_EQ(t.upgrades().GetUpgradeStage(UpgradeType::Coins), 0);
         // The corrected stage must be in the store as well as in the progression, or the next
         // save would write the bad one back.
         EXPECT_EQ(t.f->prefs().GetInt("Upgrade_Speed"), last);
         EXPECT_FALSE(t.state->hapticsEnabled);  // untouched
         EXPECT_EQ(t.f->prefs().GetString("playerName"), "Ana");
         EXPECT_EQ(Read(t.dir / "prefs.json.corrupt"), text);
         EXPECT_FALSE(fs::exists(t.dir / "prefs.json.corrupt.1"));  // one copy for all four
         // The stage arithmetic stays in the table too.
         t.upgrades().IncrementUpgrade(UpgradeType::Speed, kIntMax);
         EXPECT_EQ(t.upgrades().GetUpgradeStage(UpgradeType::Speed), last);
         EXPECT_FALSE(t.upgrades().CanPurchaseUpgrade(UpgradeType::Speed).has_value());
       }},
      {"a balance of 2.5e9 counts every earning and every cost, and saves them exactly",
       [](SavedProgress& t) {
         // Above the largest int, and in a range where neighbouring floats are 256 apart: in
         // float, adding 36 would change nothing, and adding 151.8 would jump by 256.
         t.Write(SaveText(R"("level": 3)", "2500000000"));
         t.StartOver(t.file);
         t.state->AddCoins(36.0, false);
         t.state->AddCoins(151.8, false);
         // Each price is read before its purchase, because buying moves the upgrade on to the next
         // stage.
         const int first = t.upgrades().GetUpgradeCost(UpgradeType::Speed);
         t.upgrades().BuyUpgrade(UpgradeType::Speed, true);
         const int second = t.upgrades().GetUpgradeCost(UpgradeType::Coins);
         t.upgrades().BuyUpgrade(UpgradeType::Coins, true);
         const double expected = 2500000000.0 + 36.0 + 151.8 - first - second;
         EXPECT_NEAR(TheGame().coins, expected, 0.005);
         EXPECT_EQ(t.upgrades().GetUpgradeStage(UpgradeType::Speed), 1);
         ASSERT_TRUE(t.f->prefs().Save());
         EXPECT_NEAR(PreferenceStore(t.file).GetDouble("coins"), expected, 0.005);
         // A hundredth still counts at 10^12.
         TheGame().coins = 1e12;
         // Doubles near 10^12 are about 0.00012 apart, so rounding shifts the sum by at most about
         // 0.00006, inside the tolerance of 0.0001.
         t.state->AddCoins(0.01, false);
         EXPECT_NEAR(TheGame().coins - 1e12, 0.01, 1e-4);
       }},
      {"every save written before still loads with the same values",
       [](SavedProgress& t) {
         t.Write(R"({"floats": {"coins": 151.8}, "ints": {"level": 7}, "strings": {"playerName": "Ana"}, "version": 1})");
         t.StartOver(t.file);
         EXPECT_EQ(static_cast<float>(TheGame().coins), 151.8f);
         EXPECT_EQ(TheGame().level, 7);
         // A sound save must leave no trace of the checks: nothing kept aside and no key reset.
         EXPECT_FALSE(t.f->prefs().quarantined().has_value());
         EXPECT_TRUE(t.f->prefs().resetKeys().empty());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the backups and .corrupt copies of the row before, which would otherwise be taken for
    // this row's own.
    fs::remove_all(dir);
    fs::create_directories(dir);
    f = std::make_unique<GameFixture>();
    row.run(*this);
    // Ends the game while its folder still exists, before the next row empties it.
    f.reset();
  }
}

}  // namespace
}  // namespace game::test
