// Whole runs of the game binary against hostile saves, flags and stop signals.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "tests/TempFolder.h"

// POSIX leaves it to the program to declare this. It is handed to execve so that the game gets the
// same environment as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, which SavedLevel turns into -1.
std::string ReadText(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

/// The game binary started with exact argument bytes (no shell), its output in a file.
class Game {
 public:
  Game(const std::vector<std::string>& args, const fs::path& output, uid_t asUser = 0) {
    const std::string binary = std::string(RAMKART_BINARY_DIR) + "/ramkart";
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      if (asUser != 0 && ::setuid(asUser) != 0) ::_exit(97);
      ::execve(binary.c_str(), raw.data(), environ);
      ::_exit(98);
    }
    output_ = output;
  }
  /// True once the game has its stop handler in place (so a signal asks rather than kills).
  [[nodiscard]] bool CatchesTerm() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
    return false;
  }
  void Signal(int signo) const { ::kill(pid_, signo); }
  /// Exit status, or -signal when killed; kills it and fails after `limit`.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(240)) {  // a sanitizer build on a busy machine is slow
    const auto deadline = Clock::now() + limit;
    int raw = 0;
    while (::waitpid(pid_, &raw, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &raw, 0);
        ADD_FAILURE() << "the game did not end in time";
        return -SIGKILL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
  }
  [[nodiscard]] std::string output() const { return ReadText(output_); }

 private:
  pid_t pid_ = -1;
  fs::path output_;
};

class GameRun : public rk::test::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    data = dir / "data";
    fs::create_directories(data);
  }
  /// Runs to the end; returns the status and leaves the output in `out`.
  int Run(std::vector<std::string> args, std::string& out, uid_t asUser = 0) {
    Game g(args, dir / "out.txt", asUser);
    const int status = g.Wait();
    out = g.output();
    return status;
  }
  [[nodiscard]] int SavedLevel() const {
    const auto doc = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
    return doc.is_discarded() ? -1 : doc["ints"].value("level", -1);
  }
  fs::path data;
};

// 1e39 is beyond the largest float, about 3.4e38. JSON has no infinity and nlohmann writes one as
// null, hence the search for "null". The first run must set the damaged save aside and write a
// good one; the second must then find nothing to set aside, so there is no ".corrupt.1".
TEST_F(GameRun, CoinsPastFloatRangeCostNothingButTheCoinsOverTwoRuns) {
  { std::ofstream(data / "prefs.json") << R"({"version": 1, "ints": {"level": 7}, "floats": {"coins": 1e39}, "strings": {}})"; }
  std::string out;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Run({"--headless", "--frames", "30", "--data-dir", data.string()}, out), 0) << out;
    EXPECT_EQ(SavedLevel(), 7) << ReadText(data / "prefs.json");
    EXPECT_EQ(ReadText(data / "prefs.json").find("null"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(data / "prefs.json.corrupt"));
  EXPECT_FALSE(fs::exists(data / "prefs.json.corrupt.1"));
}

TEST_F(GameRun, ASaveThatCannotBeReadStopsTheGameAndIsLeftAsItWas) {
  const fs::path save = data / "prefs.json";
  for (const rk::test::UnreadableKind& row : rk::test::kUnreadableKinds) {
    SCOPED_TRACE(row.name);
    fs::remove_all(save);
    row.make(save);
    const auto type = fs::symlink_status(save).type();
    std::string out;
    EXPECT_EQ(Run({"--headless", "--frames", "30", "--data-dir", data.string()}, out), 1) << out;
    EXPECT_NE(out.find("cannot read the save file"), std::string::npos) << out;
    EXPECT_EQ(fs::symlink_status(save).type(), type);
    EXPECT_FALSE(fs::exists(data / "prefs.json.corrupt"));
  }
}

TEST_F(GameRun, ASaveWithoutReadPermissionStopsTheGameAndIsLeftAsItWas) {
  const std::string text = R"({"version": 1, "ints": {"level": 5}})";
  { std::ofstream(data / "prefs.json") << text; }
  // Write permission alone: a game that skipped reading could still overwrite the save, which the
  // text comparison at the end would reveal.
  fs::permissions(data / "prefs.json", fs::perms::owner_write);
  // Root reads anything: run the game as an ordinary user instead (it needs to enter the folders).
  const uid_t user = ::geteuid() == 0 ? 65534 : 0;
  // The other user must be able to enter both folders and write in `data`, so that the unreadable
  // save is the only obstacle.
  fs::permissions(dir, fs::perms::all);
  fs::permissions(data, fs::perms::all);
  std::string out;
  const int status = Run({"--headless", "--frames", "30", "--data-dir", data.string()}, out, user);
  // Keeps a failed change of user from being reported as a wrong status of the game.
  ASSERT_NE(status, 97) << "could not drop root to test a permission failure";
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot read the save file"), std::string::npos) << out;
  // The test may not read the file either until the permission is given back.
  fs::permissions(data / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadText(data / "prefs.json"), text);
}

// Races played in a folder that cannot be written: the progress stays in memory, and the run
// ends with status 1 and a last line saying that progress was not saved, and why.
TEST_F(GameRun, ARunThatCannotSaveEndsWithStatusOneAndSaysWhy) {
  const fs::path blocked = dir / "blocker" / "data";  // a regular file where a folder should be: root cannot write there either
  { std::ofstream(dir / "blocker") << ""; }
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::all);
  const struct {
    const char* name;
    fs::path folder;
    uid_t user;
    const char* reason;
  } rows[] = {
      {"a path through a regular file", blocked, 0, "Not a directory"},
      // Root writes anywhere: the read-only folder is tried as an ordinary user.
      {"a read-only folder", data, ::geteuid() == 0 ? uid_t{65534} : uid_t{0}, "Permission denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    const int status = Run({"--headless", "--autoplay", "--ads", "decline", "--races", "1", "--seed", "5", "--data-dir",
                            row.folder.string()},
                           out, row.user);
    ASSERT_NE(status, 97) << "could not drop root to test a read-only folder";
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("{\"race\":1,"), std::string::npos) << out;  // the race was played
    std::string last = out.substr(0, out.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("ramkart: progress was not saved: ", 0), 0u) << out;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
    EXPECT_FALSE(fs::exists(row.folder / "prefs.json"));
  }
}

TEST_F(GameRun, TextFlagsMustBeCleanUtf8AndScreenshotsNeedARenderer) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      {{"--cohort", "bad\xff"}, "--cohort: expected a cohort name as UTF-8 text without control characters"},
      {{"--cohort", "a\nb"}, "--cohort: expected"},
      {{"--cohort", "\xc0\xaf"}, "--cohort: expected"},        // overlong '/'
      {{"--cohort", "\xed\xa0\x80"}, "--cohort: expected"},    // a surrogate
      {{"--cohort", "a\xc2\x85" "b"}, "--cohort: expected"},   // C1 next-line
      {{"--data-dir", "x\x1b[2J"}, "--data-dir: expected"},
      {{"--assets", "\xfe"}, "--assets: expected"},
      {{"--screenshot", "a\tb.png", "--offscreen"}, "--screenshot: expected"},
      {{"--headless", "--screenshot", "x.png"}, "--screenshot needs a renderer"},
      {{"--offscreen", "--shot-at", "kill"}, "--shot-at names the moment of a screenshot"},
      {{"--offscreen", "--screenshot", "x.png", "--shot-at", "nap"}, "--shot-at: expected one of pre-race,"},
      {{"--offscreen", "--screenshot", "x.png", "--shot-after", "-1"}, "--shot-after: expected a whole number"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"--frames", "5", "--data-dir", data.string()});
    if (row.args[0] == "--data-dir") args.resize(args.size() - 2);
    std::string out;
    EXPECT_EQ(Run(args, out), 2) << row.says << ": " << out;
    EXPECT_NE(out.find(row.says), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(data / "sdk.json.tmp"));
    EXPECT_FALSE(fs::exists(data / "sdk.json"));
  }
  std::string out;
  EXPECT_EQ(Run({"--headless", "--frames", "5", "--cohort", "Neue Gegner \xc3\xa4", "--data-dir", data.string()}, out), 0)
      << out;
}

TEST_F(GameRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
  std::string out;
  const int status = Run({"--offscreen", "--frames", "3", "--screenshot", (dir / "no" / "such" / "x.png").string(),
                          "--data-dir", data.string()},
                         out);
  // Without a GL context the run stops before it could write a picture, so it says nothing about
  // the failure tested here.
  if (status != 0 && out.find("context") != std::string::npos) GTEST_SKIP() << "no GL context here: " << out;
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("x.png"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(data / "prefs.json"));  // the run still saved on its way out
}

// A stop signal at any moment, loading included, ends the run with status 0 and a good save.
TEST_F(GameRun, StopSignalsEndTheRunCleanlyAndKeepTheSave) {
  const struct {
    int signo;
    int afterMs;  // after the handler is in place; 0 lands in the start-up loads
  } rows[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGTERM, 30}, {SIGTERM, 1500}, {SIGINT, 1500}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.signo) + " after " + std::to_string(row.afterMs) + " ms");
    { std::ofstream(data / "prefs.json") << R"({"version": 1, "ints": {"level": 4}, "floats": {"coins": 12}})"; }
    // Without --frames only the signal ends the run.
    Game g({"--headless", "--data-dir", data.string()}, dir / "out.txt");  // runs until stopped
    // A signal sent before the handler exists would kill the game, and Wait would return a
    // negative number. The short polling interval lets the rows with 0 ms strike right after the
    // handler appears.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!g.CatchesTerm() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(row.afterMs));
    g.Signal(row.signo);
    EXPECT_EQ(g.Wait(std::chrono::seconds(30)), 0) << g.output();
    EXPECT_EQ(SavedLevel(), 4) << ReadText(data / "prefs.json");
    // A leftover temporary file would mean that the stop cut a save short.
    EXPECT_FALSE(fs::exists(data / "prefs.json.tmp"));
  }
}

}  // namespace
