#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "../GameFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/TheGame.h"
#include "game/app/RaceSummary.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"

namespace game::test {
namespace {

std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  return out;
}

TEST(RaceSummary, IsOneLineOfJsonInTheFixedOrder) {
  RaceSummary s;
  s.race = 2;
  s.level = 3;
  s.track = "canyon";
  s.won = true;
  s.place = 1;
  s.karts = 8;
  s.kills = 4;
  s.pickups = 2;
  s.fevers = 1;
  s.jumps = 2;
  s.coins = 187.5f;
  s.multiplier = 5.0f;
  s.upgrades = 1;
  s.revives = 1;
  s.multiplied = true;
  s.raceSeconds = 52.25;
  s.wallMs = 310.04;
  s.kartOverlapM = 0.0626f;
  EXPECT_EQ(FormatRaceSummary(s),
            R"({"race":2,"level":3,"track":"canyon","result":"won","place":1,"karts":8,"kills":4,"pickups":2,"fevers":1,"jumps":2,)"
            R"("coins":187.5,"multiplier":5,"upgrades":1,"revives":1,"multiplied":1,)"
            R"("race_seconds":52.250,"wall_ms":310.0,"kart_overlap_m":0.063})");
  s.won = false;
  s.coins = 0.1f;  // the shortest text that reads back as the same float
  s.multiplier = 0.0f;
  const std::string lost = FormatRaceSummary(s);
  EXPECT_NE(lost.find(R"("result":"lost")"), std::string::npos) << lost;
  EXPECT_NE(lost.find(R"("coins":0.1,)"), std::string::npos) << lost;
  const auto doc = nlohmann::json::parse(lost);
  EXPECT_EQ(doc.size(), 18u);
  EXPECT_EQ(lost.find('\n'), std::string::npos);
}

/// A race scene with the engine's race log writing to a scratch file.
struct LoggedRace : GameFixture {
  explicit LoggedRace(long long races) {
    out = std::tmpfile();
    log = &engine.AddSystem<RaceLog>(RaceLog::Options{true, races, out});
    engine.AddSystem<rk::EventSystem>();
  }
  ~LoggedRace() { std::fclose(out); }
  std::FILE* out = nullptr;
  RaceLog* log = nullptr;
};

/// Waits for the results of a lost race to offer the continue control ("No Thanks" after the
/// revive offer) and taps it through the input path.
void LeaveResults(LoggedRace& f) {
  f.Frames(60 + 160);
  UserInterfaceController* ui = TheGame().userInterfaceController.Get();
  ASSERT_TRUE(ui && ui->results().postGameContinue && ui->results().postGameContinue->gameObject().activeInHierarchy());
  rk::Canvas::ForceUpdateCanvases(f.engine);
  const auto corners = ui->results().postGameContinue->worldCorners();
  const rk::Vec2 at((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
  const std::uint64_t now = f.engine.time().frameCount;
  f.engine.input().Script(now + 1, {rk::InputEvent::Kind::PointerDown, at});
  f.engine.input().Script(now + 2, {rk::InputEvent::Kind::PointerUp, at});
  f.Frames(3);
}

TEST(RaceSummary, AClickOnTheStartControlStartsTheRaceAndItsEndPrintsOneLineThenStops) {
  LoggedRace f(1);
  TheGame().level = 0;
  f.prefs().SetInt("level", 4);
  f.StartRace();
  ASSERT_EQ(TheGame().currentGameState, EGameState::PreGame);
  UserInterfaceController* start = TheGame().userInterfaceController.Get();
  ASSERT_TRUE(start && start->StartControlShowing());

  // A tap through the input path, as a finger would: down, then up, over the control.
  const rk::Vec2 at = start->StartControlScreenCentre();
  const std::uint64_t now = f.engine.time().frameCount;
  f.engine.input().Script(now + 1, {rk::InputEvent::Kind::PointerDown, at});
  f.engine.input().Script(now + 2, {rk::InputEvent::Kind::PointerUp, at});
  f.Frames(3);
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);
  EXPECT_FALSE(start->StartControlShowing());

  const int delayFrames = TheGame().gameState.Get()->preGameDelay * 60;
  f.Frames(delayFrames + 2);  // the release after the countdown
  ASSERT_GE(TheGame().cartManager.Get()->releaseTime(), 0.0);
  f.Frames(60);
  // Two fever modes started on the player's kart and one item box taken are counted as they happen.
  Cart* kart = TheGame().cartManager.Get()->playerCart->cart.Get();
  ASSERT_TRUE(kart && kart->isActive);
  kart->FeverBoost(1.0f, 0.1f);
  f.Frames(30);
  kart->FeverBoost(1.0f, 0.1f);
  TheGame().userInterfaceController.Get()->PowerupPickup(nullptr);
  // A jump pad launches the kart; a second pad touched while in the air launches nothing.
  PlayerCartController& player = *TheGame().cartManager.Get()->playerCart;
  player.LaunchFromJumpPad();
  player.LaunchFromJumpPad();
  f.Frames(2);
  GameState::SetGameState(TheGame(), EGameState::EndGame);  // lost, a second after the release
  GameState::SetGameState(TheGame(), EGameState::EndGame);  // ending again does not make it a second race
  const double sinceRelease = f.engine.time().time - TheGame().cartManager.Get()->releaseTime();
  // A lost race may still be revived: the line waits until the results are left.
  EXPECT_EQ(ReadAll(f.out), "");
  LeaveResults(f);
  const std::string text = ReadAll(f.out);
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  const auto doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["race"], 1);
  EXPECT_EQ(doc["level"], 4);
  EXPECT_EQ(doc["result"], "lost");
  EXPECT_EQ(doc["multiplier"], 0);
  EXPECT_EQ(doc["fevers"], 2);
  EXPECT_EQ(doc["pickups"], 1);
  EXPECT_EQ(doc["jumps"], 1);
  EXPECT_GT(sinceRelease, 1.0);
  EXPECT_NEAR(doc["race_seconds"].get<double>(), sinceRelease, 0.001) << "game time from the release to the end";
  EXPECT_GE(doc["wall_ms"].get<double>(), 0.0);
  EXPECT_TRUE(f.engine.quitRequested()) << "--races 1 stops after the first race";
}

TEST(RaceSummary, WithoutALimitTheRunGoesOn) {
  LoggedRace f(0);
  f.StartRace();
  TheGame().gameState.Get()->StartGame();
  GameState::SetGameState(TheGame(), EGameState::EndGame);
  LeaveResults(f);
  EXPECT_EQ(f.log->racesEnded(), 1);
  EXPECT_FALSE(f.engine.quitRequested());
}

TEST(Autoplay, PressesTheStartControlThroughTheInputPath) {
  LoggedRace f(0);
  RegisterScenes(f.engine, SceneOptions{true});
  f.StartRace();
  f.Frames(5);
  EXPECT_EQ(TheGame().currentGameState, EGameState::InGame);
}

}  // namespace
}  // namespace game::test
