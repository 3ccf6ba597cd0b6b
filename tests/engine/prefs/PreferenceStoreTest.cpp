#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/prefs/PreferenceStore.h"
#include "SaveFolder.h"

namespace rk::test {
namespace {

namespace fs = std::filesystem;

using PrefsTest = SaveFolder;

TEST_F(PrefsTest, TypedValuesRoundTripThroughTheFile) {
  {
    PreferenceStore p(file);
    p.SetInt("level", 3);
    p.SetFloat("coins", 12.5f);
    p.SetString("playerName", "Ana");
    EXPECT_TRUE(p.Save());
  }
  PreferenceStore p(file);
  EXPECT_EQ(p.GetInt("level"), 3);
  EXPECT_FLOAT_EQ(p.GetFloat("coins"), 12.5f);
  EXPECT_EQ(p.GetString("playerName"), "Ana");
  EXPECT_TRUE(p.HasKey("coins"));
  EXPECT_EQ(p.GetInt("coins", -1), -1);  // a float key is not an int
  EXPECT_EQ(p.GetInt("missing", 7), 7);
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("level"));
}

/// Saves level 1, then has a child process save level 2 with the store set up by `arm` to be
/// killed on the way; checks that the kill landed.
void KillASaveOfLevelTwo(const fs::path& file, void (*arm)(PreferenceStore&)) {
  {
    PreferenceStore p(file);
    p.SetInt("level", 1);
    ASSERT_TRUE(p.Save());
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PreferenceStore p(file);
    arm(p);
    p.SetInt("level", 2);
    p.Save();
    ::_exit(0);  // not reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(PrefsTest, ASaveKilledMidwayKeepsThePreviousFile) {
  ASSERT_NO_FATAL_FAILURE(KillASaveOfLevelTwo(file, [](PreferenceStore& p) {
    for (int i = 0; i < 200; ++i) p.SetString("filler" + std::to_string(i), std::string(40, 'x'));
    p.onSaveProgress = [](std::size_t written) {
      if (written > 1000) ::kill(::getpid(), SIGKILL);
    };
  }));
  PreferenceStore after(file);
  EXPECT_EQ(after.GetInt("level"), 1);
  EXPECT_FALSE(after.quarantined().has_value());
}

TEST_F(PrefsTest, ACorruptFileIsKeptAsideAndDefaultsLoad) {
  { std::ofstream(file) << "{\"ints\": {\"level\": 4"; }
  {
    PreferenceStore p(file);
    EXPECT_EQ(p.GetInt("level"), 0);
    ASSERT_TRUE(p.quarantined().has_value());
    EXPECT_EQ(p.quarantined()->filename(), "prefs.json.corrupt");
    p.SetInt("level", 1);
    EXPECT_TRUE(p.Save());
  }
  // A second bad file never overwrites the first one kept aside.
  { std::ofstream(file) << "garbage"; }
  PreferenceStore again(file);
  ASSERT_TRUE(again.quarantined().has_value());
  EXPECT_EQ(again.quarantined()->filename(), "prefs.json.corrupt.1");
  std::ifstream first(dir / "prefs.json.corrupt");
  std::string text((std::istreambuf_iterator<char>(first)), {});
  EXPECT_EQ(text, "{\"ints\": {\"level\": 4");
}

TEST_F(PrefsTest, WrongValueTypeCountsAsCorrupt) {
  { std::ofstream(file) << R"({"ints": {"level": "three"}})"; }
  PreferenceStore p(file);
  EXPECT_TRUE(p.quarantined().has_value());
  EXPECT_FALSE(p.HasKey("level"));
}

// One bad value resets that key alone; every other key survives, and the file is kept aside as it was.
TEST_F(PrefsTest, ABadValueResetsOnlyItsOwnKey) {
  const struct {
    const char* bad;    // the "floats" or "ints" entry under test, spliced into a good save
    const char* reset;  // the key that must be reset
  } rows[] = {
      {R"("floats": {"coins": 1e39})", "floats.coins"},          // finite double, past float range
      {R"("floats": {"coins": -1e39})", "floats.coins"},
      {R"("floats": {"coins": "12345"})", "floats.coins"},       // wrong type
      {R"("floats": {"coins": null})", "floats.coins"},          // what an infinity used to be written as
      {R"("ints": {"haptics": 4294967297, "level": 7})", "ints.haptics"},  // must not wrap to 1
      {R"("ints": {"haptics": -2147483649, "level": 7})", "ints.haptics"},
      {R"("ints": {"haptics": 18446744073709551615, "level": 7})", "ints.haptics"},
      {R"("ints": {"haptics": 1.5, "level": 7})", "ints.haptics"},
      {R"("floats": 12)", "floats"},                             // a section that is not an object
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bad);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text = std::string("{\"version\": 1, ") + row.bad;
    if (std::string(row.bad).find("\"ints\"") == std::string::npos) text += R"(, "ints": {"level": 7})";
    text += R"(, "strings": {"playerName": "Ana"}})";
    Write(text);
    {
      PreferenceStore p(file);
      EXPECT_FALSE(p.readError().has_value());
      EXPECT_EQ(p.GetInt("level"), 7);
      EXPECT_EQ(p.GetString("playerName"), "Ana");
      EXPECT_EQ(p.resetKeys(), std::vector<std::string>{row.reset});
      EXPECT_FALSE(p.HasKey(std::string(row.reset).substr(std::string(row.reset).find('.') + 1)));
      ASSERT_TRUE(p.quarantined().has_value());
      EXPECT_EQ(Read(*p.quarantined()), text);
      EXPECT_TRUE(p.dirty());  // the next save writes the rest back
    }
  }
}

TEST_F(PrefsTest, CoinsPastFloatRangeLoadedAndSavedTwiceKeepTheLevel) {
  Write(R"({"version": 1, "ints": {"level": 7}, "floats": {"coins": 1e39}, "strings": {}})");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    PreferenceStore p(file);
    EXPECT_EQ(p.GetInt("level"), 7);
    if (run == 0) {
      EXPECT_EQ(p.GetFloat("coins", -1.0f), -1.0f);  // reset, not infinity
    }
    p.SetFloat("coins", p.GetFloat("coins") + 10.0f);
    ASSERT_TRUE(p.Save());
    const auto doc = nlohmann::json::parse(Read(file));
    EXPECT_EQ(doc["ints"]["level"], 7);
    EXPECT_EQ(doc["floats"]["coins"], 10.0f * static_cast<float>(run + 1));
  }
  EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));
  EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt.1"));  // the repaired save is clean
}

TEST_F(PrefsTest, NonFiniteFloatsAreNeverStored) {
  PreferenceStore p(file);
  p.SetFloat("coins", 5.0f);
  EXPECT_FALSE(p.SetFloat("coins", std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(p.SetFloat("coins", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(p.SetFloat("speed", -std::numeric_limits<float>::infinity()));
  EXPECT_EQ(p.GetFloat("coins"), 5.0f);
  EXPECT_FALSE(p.HasKey("speed"));
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(Read(file).find("null"), std::string::npos) << Read(file);
}

// Anything but a regular file is refused at once (no blocking on a FIFO, no endless device), and
// never replaced: the player's progress may be behind it.
TEST_F(PrefsTest, ASaveThatCannotBeReadIsLeftUntouched) {
  for (const UnreadableKind& row : kUnreadableKinds) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    row.make(file);
    const auto before = fs::symlink_status(file).type();
    PreferenceStore p(file);
    EXPECT_TRUE(p.readError().has_value());
    EXPECT_FALSE(p.quarantined().has_value());
    p.SetInt("level", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
  }
}

TEST_F(PrefsTest, ASaveWithoutReadPermissionIsLeftUntouched) {
  Write(R"({"ints": {"level": 9}})");
  fs::permissions(file, fs::perms::none);
  // Root reads anything, so the check runs in a child that has given up root.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    PreferenceStore p(file);
    if (!p.readError()) ::_exit(4);
    p.SetInt("level", 0);
    ::_exit(p.Save() ? 5 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop root to test a permission failure";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Read(file), R"({"ints": {"level": 9}})");
}

TEST_F(PrefsTest, AFileTooLargeToBeASaveIsMovedAside) {
  Write(std::string(2 << 20, ' ') + "{}");
  PreferenceStore p(file);
  EXPECT_FALSE(p.readError().has_value());
  ASSERT_TRUE(p.quarantined().has_value());
  EXPECT_EQ(fs::file_size(*p.quarantined()), (2u << 20) + 2u);
  EXPECT_FALSE(fs::exists(file));
}

// A kill after the temporary file is complete but before it replaces the save: the old save
// stands, the stale temporary file is ignored, and the next save goes through.
TEST_F(PrefsTest, AKillBetweenTheWriteAndTheRenameKeepsThePreviousSave) {
  ASSERT_NO_FATAL_FAILURE(
      KillASaveOfLevelTwo(file, [](PreferenceStore& p) { p.onBeforeRename = [] { ::kill(::getpid(), SIGKILL); }; }));
  EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp"));  // the kill really landed before the rename
  PreferenceStore after(file);
  EXPECT_EQ(after.GetInt("level"), 1);
  EXPECT_FALSE(after.quarantined().has_value());
  after.SetInt("level", 3);
  ASSERT_TRUE(after.Save());
  EXPECT_EQ(PreferenceStore(file).GetInt("level"), 3);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

}  // namespace
}  // namespace rk::test
