#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/app/CommandLine.h"

namespace game::test {
namespace {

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
  };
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
  const auto cl = ParseCommandLine(Split("--races 3 --level 8 --data-dir d --autoplay"), error);
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->races, 3);
  EXPECT_EQ(cl->level, 8);
  EXPECT_TRUE(cl->autoplay);
  for (const char* flag : {"--autoplay", "--races N", "--level N"})
    EXPECT_NE(CommandLineHelp().find(flag), std::string::npos) << flag;
}

TEST(CommandLine, TheInspectorOpensWithItsOwnFlagOrWithDevAndIsNamedInTheHelp) {
  for (const auto& [args, dev, inspector] : {std::tuple{"", false, false}, std::tuple{"--inspector", false, true},
                                             std::tuple{"--dev", true, true}}) {
    std::string error;
    const auto cl = ParseCommandLine(Split(args), error);
    ASSERT_TRUE(cl) << args << ": " << error;
    EXPECT_EQ(cl->dev, dev) << args;
    EXPECT_EQ(cl->inspector, inspector) << args;
  }
  EXPECT_NE(CommandLineHelp().find("--inspector"), std::string::npos);
}

}  // namespace
}  // namespace game::test
