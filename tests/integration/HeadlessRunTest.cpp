#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/render/Image.h"
#include "tests/TempFolder.h"
#include "tests/integration/GameProcess.h"
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using rk::test::Finish;
using rk::test::RunResult;
using rk::test::StartGame;

// Runs the game binary with the given arguments, capturing standard output and error.
RunResult RunGame(const std::string& args) { return Finish(StartGame(args, "2>&1")); }

using HeadlessRun = rk::test::TempFolder;

TEST_F(HeadlessRun, ReachesTheRaceInPreGameAndLeavesAReadableSave) {
  const RunResult r = RunGame("--headless --frames 300 --seed 1 --stats --data-dir " + dir.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("scene Main_Small, state PreGame"), std::string::npos) << r.output;
  std::ifstream in(dir / "prefs.json");
  ASSERT_TRUE(in) << "no save file";
  std::stringstream text;
  text << in.rdbuf();
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << text.str();
}

TEST_F(HeadlessRun, BadFlagsExitWithStatusTwoAndSayWhatWasExpected) {
  const struct {
    const char* args;
    const char* says;
  } rows[] = {
      {"--no-such-flag", "unknown flag"},
      {"--frames -3", "--frames: expected a whole number"},
      {"--ads sometimes", "--ads: expected always, never or decline"},
      {"--seed", "--seed needs a value"},
  };
  for (const auto& row : rows) {
    const RunResult r = RunGame(row.args);
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_NE(r.output.find(row.says), std::string::npos) << row.args << ": " << r.output;
  }
}

TEST_F(HeadlessRun, HelpListsEveryFlag) {
  const RunResult r = RunGame("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* flag : {"--headless", "--frames", "--seed", "--data-dir", "--cohort", "--ads", "--dev"})
    EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
}

TEST_F(HeadlessRun, CorruptSaveIsKeptAsideAndTheGameStillStarts) {
  fs::create_directories(dir);
  { std::ofstream(dir / "prefs.json") << "{ not json"; }
  const RunResult r = RunGame("--headless --frames 30 --data-dir " + dir.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));
  EXPECT_NE(r.output.find("kept it as"), std::string::npos) << r.output;
  std::ifstream kept(dir / "prefs.json.corrupt");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "{ not json");
}

TEST_F(HeadlessRun, BadGameDataStopsStartUpNamingTheFileAndField) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  fs::copy(fs::path(RAMKART_ASSET_DIR), assets, fs::copy_options::recursive);
  { std::ofstream(assets / "game.json") << R"({"preGameDelay": "soon", "rewardedVideoCoinMultiplier": 3, "opponentKillCoinAmount": 10})"; }
  const RunResult r = RunGame("--headless --frames 5 --assets " + assets.string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("game.json: preGameDelay: expected an integer"), std::string::npos) << r.output;
}

}  // namespace


namespace {

TEST_F(HeadlessRun, OffscreenScreenshotShowsSkyAboveAndRoadBelow) {
  const fs::path shot = dir / "shot.png";
  const RunResult r = RunGame("--offscreen --frames 120 --seed 1 --screenshot " + shot.string() + " --data-dir " +
                              (dir / "data").string());
  if (r.status != 0 && r.output.find("context") != std::string::npos) GTEST_SKIP() << "no GL context here: " << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  const rk::Image image = rk::Image::LoadPng(shot);
  ASSERT_EQ(image.width(), 720);
  ASSERT_EQ(image.height(), 1280);
  // Rows are stored top first. The sky at the top is a light blue; the road fills the lower middle.
  // The pre-race screen sits over both: the sky is read in the gap under the name entry and the
  // road beside the start control.
  const rk::Color sky = image.At(360, 140);
  EXPECT_GT(sky.b, sky.r) << "sky " << sky.r << "," << sky.g << "," << sky.b;
  EXPECT_GT(sky.b, 0.6f);
  const rk::Color road = image.At(40, 1100);
  EXPECT_LT(road.r, 0.45f) << "road " << road.r << "," << road.g << "," << road.b;
  EXPECT_LT(std::fabs(road.r - road.g), 0.12f);  // grey, not grass or sky
  // Not a blank frame: the picture holds many different colours.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.height(); y += 16)
    for (int x = 0; x < image.width(); x += 16) {
      const rk::Color p = image.At(x, y);
      colours.insert((std::uint32_t(p.r * 255.0f) << 16) | (std::uint32_t(p.g * 255.0f) << 8) | std::uint32_t(p.b * 255.0f));
    }
  EXPECT_GT(colours.size(), 50u);
}

TEST_F(HeadlessRun, SeededOffscreenRunsDrawTheSamePictures) {
  // A seeded offscreen run advances 1/60 s a frame: the race and its pictures replay exactly,
  // at a fixed frame and at a named moment alike.
  const char* rows[] = {"--frames 300", "--shot-at countdown --shot-after 10 --frames 2000"};
  for (const char* flags : rows) {
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
      const fs::path shot = dir / ("same" + std::to_string(run) + ".png");
      const fs::path data = dir / ("same-data" + std::to_string(run));
      fs::remove_all(data);
      const RunResult r = RunGame(std::string("--offscreen --autoplay --seed 4 ") + flags + " --screenshot " +
                                  shot.string() + " --data-dir " + data.string());
      if (r.status != 0 && r.output.find("context") != std::string::npos) GTEST_SKIP() << "no GL context here: " << r.output;
      ASSERT_EQ(r.status, 0) << r.output;
      std::ifstream in(shot, std::ios::binary);
      bytes[run].assign((std::istreambuf_iterator<char>(in)), {});
      ASSERT_FALSE(bytes[run].empty()) << flags;
    }
    EXPECT_TRUE(bytes[0] == bytes[1]) << flags << ": the two runs drew different pictures";
  }
  // A moment that never comes before the frames run out writes no picture and fails the run.
  const fs::path never = dir / "never.png";
  const RunResult r = RunGame("--offscreen --seed 4 --shot-at results-won --frames 30 --screenshot " + never.string() +
                              " --data-dir " + (dir / "never-data").string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("the moment never came"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(never));
}

}  // namespace

namespace {

/// Runs the game binary and captures standard output alone (standard error is dropped).
RunResult RunGameStdout(const std::string& args) { return Finish(StartGame(args, "2>/dev/null")); }

/// Several runs at once, each in its own process, standard output captured per run, in order.
std::vector<RunResult> RunGamesStdout(const std::vector<std::string>& runs) {
  std::vector<FILE*> pipes;
  for (const std::string& args : runs) pipes.push_back(StartGame(args, "2>/dev/null"));
  std::vector<RunResult> results;
  for (FILE* pipe : pipes) results.push_back(Finish(pipe));
  return results;
}

/// The summary line of a run's standard output, parsed; discarded when there is not exactly one.
nlohmann::json SummaryOf(const RunResult& r) {
  if (std::count(r.output.begin(), r.output.end(), '\n') != 1) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(r.output, nullptr, false);
}

TEST_F(HeadlessRun, StatisticsAndStateGoToStandardErrorLeavingStandardOutputToSummaries) {
  const RunResult out = RunGameStdout("--headless --frames 120 --seed 1 --stats --data-dir " + dir.string());
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.output, "") << "nothing but race summaries belongs on standard output";
  const RunResult all = RunGame("--headless --frames 120 --seed 1 --stats --data-dir " + dir.string());
  EXPECT_NE(all.output.find("stats: "), std::string::npos) << all.output;
}

TEST_F(HeadlessRun, LevelStartsAFreshFolderAtThatLevelAndNeverRunsOverASave) {
  const RunResult fresh = RunGame("--headless --frames 30 --level 3 --data-dir " + (dir / "new").string());
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  const auto save = nlohmann::json::parse(std::ifstream(dir / "new" / "prefs.json"), nullptr, false);
  EXPECT_EQ(save["ints"]["level"], 3) << save.dump();

  // A folder that already holds a save is refused and left as it was.
  const std::string before = [&] {
    std::ifstream in(dir / "new" / "prefs.json");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }();
  const RunResult again = RunGame("--headless --frames 30 --level 5 --data-dir " + (dir / "new").string());
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.output.find("not empty"), std::string::npos) << again.output;
  std::ifstream in(dir / "new" / "prefs.json");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);

  const RunResult noDir = RunGame("--headless --level 2");
  EXPECT_EQ(noDir.status, 2);
  EXPECT_NE(noDir.output.find("--data-dir"), std::string::npos) << noDir.output;
}

// The tests below play whole races, each race in its own process, side by side.

// The same seed plays the same race.
TEST_F(HeadlessRun, ASeededAutoplayRaceEndsWithOneSummaryAndReplaysExactly) {
  const std::vector<RunResult> runs =
      RunGamesStdout({"--headless --autoplay --races 1 --seed 7 --data-dir " + (dir / "run0").string(),
                      "--headless --autoplay --races 1 --seed 7 --data-dir " + (dir / "run1").string()});
  std::string lines[2];
  for (int run = 0; run < 2; ++run) {
    const RunResult& r = runs[static_cast<std::size_t>(run)];
    ASSERT_EQ(r.status, 0);
    const auto doc = SummaryOf(r);
    ASSERT_FALSE(doc.is_discarded()) << r.output;
    for (const char* key : {"race", "level", "result", "place", "karts", "kills", "pickups", "fevers", "jumps", "coins",
                            "multiplier",
                            "race_seconds", "wall_ms", "kart_overlap_m"})
      EXPECT_TRUE(doc.contains(key)) << key;
    auto same = doc;
    same.erase("wall_ms");
    lines[run] = same.dump();
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The autoplay wins most races at level 0, not all; a won race lasts 40-70 s of game time. No
// adverts, so a lost race is not revived into a win.
TEST_F(HeadlessRun, AutoplayWinsMostButNotAllOfTwentySeedsInFortyToSeventySeconds) {
  std::vector<std::string> args;
  for (int seed = 1; seed <= 20; ++seed)
    args.push_back("--headless --autoplay --ads never --races 1 --seed " + std::to_string(seed) + " --data-dir " +
                   (dir / ("seed" + std::to_string(seed))).string());
  const std::vector<RunResult> runs = RunGamesStdout(args);
  int won = 0;
  std::vector<double> paidPads;
  for (int seed = 1; seed <= 20; ++seed) {
    const RunResult& r = runs[static_cast<std::size_t>(seed - 1)];
    ASSERT_EQ(r.status, 0) << "seed " << seed;
    const auto doc = SummaryOf(r);
    ASSERT_FALSE(doc.is_discarded()) << "seed " << seed << ": " << r.output;
    EXPECT_EQ(doc["level"], 0);
    EXPECT_EQ(doc["karts"], 8);
    EXPECT_EQ(doc["jumps"], 0) << "seed " << seed << ": no jump pads below the second track";
    if (doc["result"] != "won") continue;  // a knock-out ends a race early
    ++won;
    const double seconds = doc["race_seconds"].get<double>();
    EXPECT_GE(seconds, 40.0) << "seed " << seed;
    EXPECT_LE(seconds, 70.0) << "seed " << seed;
    // The pad the glide came down on pays: the autoplay aims for one and mostly makes it.
    const double multiplier = doc["multiplier"].get<double>();
    if (multiplier > 1.0) paidPads.push_back(multiplier);
  }
  EXPECT_GT(won, 10);
  EXPECT_LT(won, 20);
  EXPECT_GE(2 * static_cast<int>(paidPads.size()), won) << "at least half the wins paid a pad above x1";
  std::sort(paidPads.begin(), paidPads.end());
  EXPECT_GE(std::unique(paidPads.begin(), paidPads.end()) - paidPads.begin(), 2) << "more than one pad paid";
}

// Jump pads come with the second track of the default set (level 5 on) and only on tracks that
// allow gliding: the fourth (neon, levels 15-19) has none. Where there are some, the autoplay takes them.
TEST_F(HeadlessRun, JumpPadsLaunchTheKartOnlyWhereTheLevelHasThem) {
  struct Level {
    int level;
    bool jumpPads;
  };
  // Levels 10 (beach) and 15 (neon) in the standard order: neon has no jump pads.
  const Level levels[] = {{4, false}, {5, true}, {10, true}, {15, false}};
  std::vector<std::string> args;
  for (const Level& l : levels)
    for (int seed = 1; seed <= 4; ++seed)
      args.push_back("--headless --autoplay --ads never --races 1 --seed " + std::to_string(seed) + " --level " +
                     std::to_string(l.level) + " --data-dir " +
                     (dir / ("jumps" + std::to_string(l.level) + "_" + std::to_string(seed))).string());
  const std::vector<RunResult> runs = RunGamesStdout(args);
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    int jumps = 0;
    for (int seed = 1; seed <= 4; ++seed) {
      const RunResult& r = runs[i * 4 + static_cast<std::size_t>(seed - 1)];
      ASSERT_EQ(r.status, 0) << "level " << levels[i].level << " seed " << seed;
      const auto doc = SummaryOf(r);
      ASSERT_FALSE(doc.is_discarded()) << r.output;
      jumps += doc["jumps"].get<int>();
    }
    if (levels[i].jumpPads) EXPECT_GT(jumps, 0) << "level " << levels[i].level;
    else EXPECT_EQ(jumps, 0) << "level " << levels[i].level;
  }
}

// Races at later levels (other tracks, more kinds of object) end too.
TEST_F(HeadlessRun, RacesAtLevelsThreeAndEightFinish) {
  const int levels[] = {3, 8};
  std::vector<std::string> args;
  for (int level : levels)
    args.push_back("--headless --autoplay --races 1 --seed 3 --level " + std::to_string(level) + " --data-dir " +
                   (dir / ("level" + std::to_string(level))).string());
  const std::vector<RunResult> runs = RunGamesStdout(args);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].status, 0) << "level " << levels[i];
    const auto doc = SummaryOf(runs[i]);
    ASSERT_FALSE(doc.is_discarded()) << "level " << levels[i] << ": " << runs[i].output;
    EXPECT_EQ(doc["level"], levels[i]);
  }
}

}  // namespace
