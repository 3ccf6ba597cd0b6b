#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/PreferenceStore.h"

namespace rk::test {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ramkart-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
};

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

TEST_F(PrefsTest, ASaveKilledMidwayKeepsThePreviousFile) {
  {
    PreferenceStore p(file);
    p.SetInt("level", 1);
    ASSERT_TRUE(p.Save());
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PreferenceStore p(file);
    for (int i = 0; i < 200; ++i) p.SetString("filler" + std::to_string(i), std::string(40, 'x'));
    p.SetInt("level", 2);
    p.onSaveProgress = [](std::size_t written) {
      if (written > 1000) ::kill(::getpid(), SIGKILL);
    };
    p.Save();
    ::_exit(0);  // not reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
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

}  // namespace
}  // namespace rk::test
