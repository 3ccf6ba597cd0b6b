#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/render/Image.h"
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs the game binary with the given arguments, capturing standard output and error.
RunResult RunGame(const std::string& args) {
  const std::string cmd = std::string(RAMKART_BINARY_DIR) + "/ramkart " + args + " 2>&1";
  RunResult r;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) r.output += buf;
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ramkart-run-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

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
  const rk::Color sky = image.At(360, 40);
  EXPECT_GT(sky.b, sky.r) << "sky " << sky.r << "," << sky.g << "," << sky.b;
  EXPECT_GT(sky.b, 0.6f);
  const rk::Color road = image.At(360, 1100);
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

}  // namespace
