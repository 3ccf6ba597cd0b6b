/*
 * Feeds argument lists to ParseCommandLine and checks either the fields it filled or the error
 * text it wrote. Refused input is listed in tables whose expected text is matched as a substring,
 * so a row may give just the part of the message it cares about. Accepted input is checked field
 * by field after an assert that a result exists. The help text is searched for some of the flags
 * as well.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/app/CommandLine.h"

namespace game::test {
namespace {

// Splits on runs of whitespace, so an empty string gives no arguments at all. It can't produce an
// empty argument or one containing a space or newline; tests that need those pass a vector
// directly.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CommandLine, RacesLevelAndAutoplayAreReadAndBadValuesSayWhatWasExpected) {
  const struct {
    const char* args;
    const char* error;  // empty: parses
  } rows[] = {
      {"--races 1 --autoplay", ""},
      {"--races 0", "--races: expected a whole number of races, 1 or more"},
      {"--races -2", "--races: expected a whole number"},
      {"--races 1.5", "--races: expected a whole number"},
      {"--races", "--races needs a value"},
      {"--level 8 --data-dir /tmp/x", ""},
      {"--level 0 --data-dir /tmp/x", ""},
      {"--level -1 --data-dir /tmp/x", "--level: expected a level number from 0 to 100000"},
      {"--level 100001 --data-dir /tmp/x", "--level: expected a level number"},
      {"--level three --data-dir /tmp/x", "--level: expected a level number"},
      {"--level 3", "--level starts a fresh data folder: give one with --data-dir"},
      {"--frames 0", "--frames: expected a whole number of frames, 1 or more, got \"0\""},
      {"--seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
      {"--seed 18446744073709551616", "--seed: expected a whole number"},
      {"--width 63", "--width: expected a size in pixels from 64 to 8192, got \"63\""},
      {"--height 8193", "--height: expected a size in pixels from 64 to 8192, got \"8193\""},
      {"--shot-at never", "--shot-at: expected one of "},
      {"--shot-after -1", "--shot-after: expected a whole number of frames, 0 or more, got \"-1\""},
      {"--ads sometimes", "--ads: expected always, never or decline, got \"sometimes\""},
      {"--cohort", "--cohort needs a value: expected a cohort name"},
      {"--fast", "unknown flag \"--fast\""},
  };
  // A row with an empty error must parse and any other must be refused. The assert ends the test
  // at the first valid row that fails, while the expects let the remaining rows run.
  for (const auto& row : rows) {
    std::string error;
    const auto cl = ParseCommandLine(Split(row.args), error);
    if (*row.error == '\0') {
      ASSERT_TRUE(cl) << row.args << ": " << error;
    } else {
      EXPECT_FALSE(cl) << row.args;
      EXPECT_NE(error.find(row.error), std::string::npos) << row.args << ": " << error;
    }
  }
  std::string error;
  // The data folder is here because the table above shows --level being refused without one.
  const auto cl = ParseCommandLine(Split("--races 3 --level 8 --data-dir d --autoplay"), error);
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->races, 3);
  EXPECT_EQ(cl->level, 8);
  EXPECT_TRUE(cl->autoplay);
  for (const char* flag : {"--autoplay", "--races N", "--level N"})
    EXPECT_NE(CommandLineHelp().find(flag), std::string::npos) << flag;
}

// Each flag with a value reads it into its own field; an empty path or a control character is
// refused with what the flag expects and the value as given.
TEST(CommandLine, EveryValueFlagReadsItsFieldOrSaysWhatItExpected) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // empty: parses
  } rows[] = {
      {{"--data-dir", ""}, "--data-dir: expected a folder, got an empty value"},
      {{"--assets", ""}, "--assets: expected a folder, got an empty value"},
      {{"--screenshot", ""}, "--screenshot: expected a PNG file path, got an empty value"},
      {{"--cohort", "a\nb"}, "--cohort: expected a cohort name as UTF-8 text without control characters, got \"a\\x0ab\""},
  };
  // Each row here must be refused. The newline in the cohort is expected back as the four visible
  // characters \x0a, so the message stays on one line.
  for (const auto& row : rows) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(row.args, error)) << row.args[0];
    EXPECT_NE(error.find(row.error), std::string::npos) << row.args[0] << ": " << error;
  }
  std::string error;
  // Uses accepted limits: the seed is 2^64 - 1, the largest 64-bit unsigned value, and the size is
  // 64 by 8192. One step beyond each, such as width 63 or height 8193, is refused in the table of
  // the first test.
  const auto cl = ParseCommandLine({"--frames", "30", "--seed", "18446744073709551615", "--width", "64", "--height",
                                    "8192", "--data-dir", "d", "--assets", "a", "--offscreen", "--screenshot", "s.png",
                                    "--shot-after", "2", "--cohort", "C", "--ads", "decline", "--stats"},
                                   error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->app.frames, 30);
  // The ull suffix is needed because the value doesn't fit a signed 64-bit integer.
  EXPECT_EQ(cl->seed, 18446744073709551615ull);
  EXPECT_EQ(cl->app.width, 64);
  EXPECT_EQ(cl->app.height, 8192);
  EXPECT_EQ(cl->dataDir, "d");
  EXPECT_EQ(cl->assetDir, "a");
  EXPECT_TRUE(cl->app.offscreen);
  EXPECT_EQ(cl->app.screenshotPath, "s.png");
  EXPECT_EQ(cl->shotAfter, 2);
  EXPECT_EQ(cl->cohort, "C");
  EXPECT_EQ(cl->ads, rk::AdsMode::Decline);
  EXPECT_TRUE(cl->app.stats);
}

TEST(CommandLine, TheInspectorOpensWithItsOwnFlagOrWithDevAndIsNamedInTheHelp) {
  // Each tuple holds the arguments, then the expected dev and inspector values. The implication
  // runs one way: --dev turns on both, --inspector leaves dev off, and no arguments leave both
  // off.
  for (const auto& [args, dev, inspector] : {std::tuple{"", false, false}, std::tuple{"--inspector", false, true},
                                             std::tuple{"--dev", true, true}}) {
    std::string error;
    const auto cl = ParseCommandLine(Split(args), error);
    // Must be an assert, since the lines below dereference the result.
    ASSERT_TRUE(cl) << args << ": " << error;
    EXPECT_EQ(cl->dev, dev) << args;
    EXPECT_EQ(cl->inspector, inspector) << args;
  }
  EXPECT_NE(CommandLineHelp().find("--inspector"), std::string::npos);
}

}  // namespace
}  // namespace game::test
