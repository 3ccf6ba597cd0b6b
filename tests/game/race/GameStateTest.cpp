/*
 * Drives a race through its states and checks what each change raises, saves and reports, along
 * with the startup adverts, the scene reload and the coin balance. GameFixture supplies the
 * engine, the preferences and an SDK that records its calls, while TheGame() gives the shared game
 * object whose state, level and coins are read. Saved values that the race must pick up are
 * written before StartRace. StateLog is attached after StartRace, so the changes made on the way
 * there stay out of its entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameFixture.h"
#include "../UpgradeFixture.h"
#include "game/race/ABTestManager.h"
#include "game/presentation/Haptic.h"
#include "game/progression/UserProgression.h"
#include "../TheGame.h"

namespace game::test {
namespace {

std::string Name(EGameState s) { return ToString(s); }

// Records every notification with the state current when it ran.
struct StateLog {
  std::vector<std::string> entries;
  // The handlers keep a pointer to this log and a reference to the store, so both must stay in
  // place for as long as notifications can run.
  void Attach(rk::PreferenceStore& prefs) {
    // The level and the dirty flag are read inside the handler, which shows whether the save came
    // before the notification and not merely before the end.
    TheGame().OnPostGame.Add([this, &prefs] {
      entries.push_back("OnPostGame@" + Name(TheGame().currentGameState) + " level=" +
                        std::to_string(prefs.GetInt("level")) + " saved=" + (prefs.dirty() ? "no" : "yes"));
    });
    TheGame().OnGameEnd.Add([this] { entries.push_back("OnGameEnd@" + Name(TheGame().currentGameState)); });
    TheGame().OnGameStateChanged.Add([this](EGameState s) { entries.push_back("Changed(" + Name(s) + ")"); });
  }
};

TEST(GameState, RaceSceneStartsInPreGameWithSavedProgressAndSettings) {
  GameFixture f;
  f.prefs().SetInt("level", 4);
  f.prefs().SetFloat("coins", 321.5f);
  f.prefs().SetInt("haptics", -1);  // switched off; "sound" is missing and so on
  f.StartRace();
  EXPECT_EQ(TheGame().currentGameState, EGameState::PreGame);
  EXPECT_EQ(TheGame().level, 4);
  EXPECT_FLOAT_EQ(TheGame().coins, 321.5f);
  EXPECT_FALSE(TheGame().gameState.Get()->hapticsEnabled);
  EXPECT_TRUE(TheGame().gameState.Get()->soundEnabled);
  EXPECT_EQ(f.engine.time().targetFrameRate, 60);
  EXPECT_EQ(f.engine.time().vSyncCount, 0);
  PlayHaptic(*TheGame().gameState.Get(), rk::HapticKind::HeavyImpact);
  EXPECT_EQ(f.engine.haptics().Count(rk::HapticKind::HeavyImpact), 0);
}

TEST(GameState, WonRaceNotifiesPostGameThenEndGameAndRestsInEndGame) {
  GameFixture f;
  f.StartRace();
  f.Frames(10);
  TheGame().gameState.Get()->StartGame();
  ASSERT_EQ(TheGame().currentGameState, EGameState::InGame);
  StateLog log;
  log.Attach(f.prefs());
  // This flag picks the route: when it is set, a request for EndGame passes through PostGame
  // first. By the time OnPostGame runs, the level has gone from 0 to 1 and been saved.
  TheGame().gameState.Get()->postGameSuccess = true;
  EXPECT_EQ(GameState::SetGameState(TheGame(), EGameState::EndGame), EGameState::EndGame);
  const std::vector<std::string> expected{"OnPostGame@PostGame level=1 saved=yes", "Changed(PostGame)",
                                          "OnGameEnd@EndGame", "Changed(EndGame)"};
  EXPECT_EQ(log.entries, expected);
  EXPECT_EQ(TheGame().currentGameState, EGameState::EndGame);
  EXPECT_EQ(TheGame().level, 1);
  // Calling back() needs a non-empty list. The finish event carries the level after the increase,
  // hence "1".
  ASSERT_GE(f.sdk->events().size(), 2u);
  EXPECT_NE(f.sdk->events().back().find("\"complete\":true"), std::string::npos) << f.sdk->events().back();
  EXPECT_NE(f.sdk->events().back().find("\"level\":\"1\""), std::string::npos);
}

TEST(GameState, LostRaceStillSavesAndReportsTheRostersPlaceOne) {
  GameFixture f;
  f.StartRace();
  TheGame().gameState.Get()->StartGame();
  StateLog log;
  log.Attach(f.prefs());
  // Leaves the store dirty, so a clean store afterwards proves that the lost race saved it.
  f.prefs().SetInt("marker", 1);  // unsaved change
  GameState::SetGameState(TheGame(), EGameState::EndGame);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"OnGameEnd@EndGame", "Changed(EndGame)"}));
  EXPECT_EQ(TheGame().level, 0);
  EXPECT_FALSE(f.prefs().dirty());
  const std::string& finished = f.sdk->events().back();
  EXPECT_NE(finished.find("\"event\":\"game_finished\""), std::string::npos);
  EXPECT_NE(finished.find("\"complete\":false"), std::string::npos);
  EXPECT_NE(finished.find("\"score\":1.0"), std::string::npos) << finished;
  EXPECT_NE(finished.find("\"level\":\"0\""), std::string::npos);
}

TEST(GameState, RaceStartSendsTheLevelAsTextAndEntersInGame) {
  GameFixture f;
  f.prefs().SetInt("level", 0);
  f.StartRace();
  TheGame().gameState.Get()->StartGame();
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);
  bool sawStart = false;
  // Both texts must occur in the same event, and the quotes round the 0 show that the level went
  // out as a string.
  for (const auto& e : f.sdk->events())
    sawStart = sawStart || (e.find("game_started") != std::string::npos && e.find("\"level\":\"0\"") != std::string::npos);
  EXPECT_TRUE(sawStart);
  EXPECT_FALSE(f.sdk->crossPromoVisible());
}

TEST(GameState, OutOfRangeStateRaisesOnlyTheChangeList) {
  GameFixture f;
  f.StartRace();
  StateLog log;
  log.Attach(f.prefs());
  int preGames = 0;
  TheGame().OnPreGame.Add([&] { ++preGames; });
  // The value is stored as given, but just the general change notification fires: one log entry
  // and no OnPreGame.
  GameState::SetGameState(TheGame(), static_cast<EGameState>(7));
  EXPECT_EQ(static_cast<int>(TheGame().currentGameState), 7);
  EXPECT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(preGames, 0);
}

TEST(GameState, StartupAdvertsShowOnlyTheBannerWhenTheRaceAlreadyStarted) {
  for (bool startEarly : {false, true}) {
    GameFixture f;
    f.engine.LoadSceneNow("Preload");
    f.Frames(3);  // SDK starts, the race scene loads and enters PreGame
    ASSERT_NE(TheGame().gameState.Get(), nullptr);
    // Starting here, before the ten frames in which the adverts come up, leaves no consent banner
    // and no cross promotion.
    if (startEarly) TheGame().gameState.Get()->StartGame();
    f.Frames(10);
    EXPECT_TRUE(f.sdk->bannerVisible());
    EXPECT_EQ(f.sdk->consentBannerShows(), startEarly ? 0 : 1) << "startEarly=" << startEarly;
    EXPECT_EQ(f.sdk->crossPromoVisible(), !startEarly);
  }
}

TEST(GameState, ReducedAdFrequencyCohortSetsTheInterstitialConditions) {
  GameFixture f("ReducedAdFrequency");
  f.StartRace();
  const rk::InterstitialConditions& c = f.sdk->conditions();
  EXPECT_FLOAT_EQ(c.delayBeforeFirst, 30.0f);
  EXPECT_FLOAT_EQ(c.delayBetween, 60.0f);
  EXPECT_EQ(c.racesBetween, 3);
  EXPECT_FLOAT_EQ(c.delayAfterRewarded, 30.0f);
}

TEST(GameState, LoadLevelWaitsForTheInterstitialAndReloadsTheRace) {
  GameFixture f;
  f.StartRace();
  GameState* first = TheGame().gameState.Get();
  // The Ref turns false once the object is destroyed, so it can be tested after the reload, when
  // the raw pointer must no longer be used.
  rk::Ref<GameState> firstRef(first);
  first->LoadLevel();
  EXPECT_EQ(f.sdk->interstitialsShown(), 1);
  f.Frames(2);
  EXPECT_FALSE(firstRef);
  ASSERT_NE(TheGame().gameState.Get(), nullptr);
  EXPECT_EQ(f.engine.activeScene(), "Main_Small");
}

// Gives each test a started race scene and a balance of 500, so expected balances read as 500 plus
// or minus the amounts.
class CoinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.StartRace();
    state = TheGame().gameState.Get();
    TheGame().coins = 500.0f;
  }
  void SetCoinFactor(float factor) {
    progression = CoinUpgradeBought(factor);
    state->userProgression = progression;
  }
  GameFixture f;
  GameState* state = nullptr;
  std::shared_ptr<UserProgression> progression;
};

TEST_F(CoinsTest, NegativeAmountsLowerTheBalanceButNotTheRoundTally) {
  EXPECT_FLOAT_EQ(state->AddCoins(-120.0f, false), -120.0f);
  EXPECT_FLOAT_EQ(TheGame().coins, 380.0f);
  EXPECT_FLOAT_EQ(state->coinsCollectedThisRound, 0.0f);
  EXPECT_FLOAT_EQ(f.prefs().GetFloat("coins"), 380.0f);
}

TEST_F(CoinsTest, MultiplierScalesTheGainAndAmountsSum) {
  SetCoinFactor(1.5f);
  // 2 * 1.5 = 3 twice, then 4 unscaled because the flag is false: 10 for the round and 500 + 10 =
  // 510.
  EXPECT_FLOAT_EQ(state->AddCoins(2.0f, true), 3.0f);
  EXPECT_FLOAT_EQ(state->AddCoins(2.0f, true), 3.0f);
  EXPECT_FLOAT_EQ(state->AddCoins(4.0f, false), 4.0f);
  EXPECT_FLOAT_EQ(TheGame().coins, 510.0f);
  EXPECT_FLOAT_EQ(state->coinsCollectedThisRound, 10.0f);
}

TEST_F(CoinsTest, FlyingCoinsWaitForTheLandingMultiplier) {
  SetCoinFactor(2.0f);
  state->AddToFlyingCoins(5.0f);
  // The upgrade factor applies on the way in (5 * 2 = 10) and the landing multiplier on top (10 *
  // 3 = 30). The balance waits for ApplyFlyingCoins, which takes it to 530; the flying amount
  // keeps its 30 afterwards.
  EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 10.0f);
  EXPECT_FLOAT_EQ(TheGame().coins, 500.0f);
  state->ApplyFlyingCoinsMultiplier(3.0f);
  EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 30.0f);
  state->ApplyFlyingCoins();
  EXPECT_FLOAT_EQ(TheGame().coins, 530.0f);
  EXPECT_FLOAT_EQ(state->coinsCollectedThisRound, 30.0f);
  EXPECT_FLOAT_EQ(state->flyingCoinsCollected, 30.0f);
}

}  // namespace
}  // namespace game::test
