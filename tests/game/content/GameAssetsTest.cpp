/*
 * Checks that values in the asset folder reach the shared GameAssets object, and that unusable
 * files are refused with a helpful message. Each case loads a temporary copy of the real assets
 * with one file swapped. Loaded values outlive a test, so a successful load of altered data is
 * followed by a load of the real folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Data.h"
#include "game/content/GameAssets.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

/// A copy of the game's assets with one file replaced.
fs::path AssetsWith(const std::string& file, const std::string& text) {
  // Cases that swap the same file share this folder name. It is cleared first because fs::copy,
  // given no overwrite option, reports an error on files that already exist.
  const fs::path dir = fs::temp_directory_path() / ("ramkart_assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + file);
  fs::remove_all(dir);
  fs::copy(RAMKART_ASSET_DIR, dir, fs::copy_options::recursive);
  std::ofstream(dir / file) << text;
  return dir;
}

TEST(GameAssets, CameraAndKartBodyValuesComeFromTheirFiles) {
  const fs::path dir = AssetsWith("kart.json", R"({"groundProbeLength": 3, "chassisTiltRate": 5, "hiddenTagPosition": [1, 2, 3]})");
  GameAssets::Load(dir);
  const GameAssets& a = GameAssets::Get();
  EXPECT_FLOAT_EQ(a.kartBody.groundProbeLength, 3.0f);
  EXPECT_FLOAT_EQ(a.kartBody.chassisTiltRate, 5.0f);
  EXPECT_FLOAT_EQ(a.kartBody.hiddenTagPosition.z, 3.0f);
  EXPECT_GT(a.camera.startView.lookAhead, 0.0f);
  EXPECT_GT(a.camera.farClipPlane, 0.0f);
  GameAssets::Load(RAMKART_ASSET_DIR);  // leave the real assets for the other tests
  fs::remove_all(dir);
}

TEST(GameAssets, ABadCameraOrKartFileNamesTheFileAndTheField) {
  struct Case {
    const char* file;
    const char* text;
    const char* field;
  };
  // The second kart row gives two numbers where a position needs three. The row with a defaultFOV
  // of 200 supplies startView, so a missing startView cannot be the error reported.
  const Case cases[] = {
      {"kart.json", R"({"groundProbeLength": -1, "chassisTiltRate": 8, "hiddenTagPosition": [0, 0, -50]})", "groundProbeLength"},
      {"kart.json", R"({"groundProbeLength": 2, "chassisTiltRate": 8, "hiddenTagPosition": [0, 0]})", "hiddenTagPosition"},
      {"camera.json", R"({"farClipPlane": 1500, "defaultFOV": 60, "speedFOV": 72, "positionSmoothing": 8})", "startView"},
      {"camera.json",
       R"({"farClipPlane": 1500, "defaultFOV": 200, "speedFOV": 72, "positionSmoothing": 8,
           "startView": {"gridDistance": 14, "behind": 6, "height": 4, "lookAhead": 12}})",
       "defaultFOV"},
      {"objects.json", R"({"population": {"utilityCount": 24}, "kinds": []})", "templates"},
  };
  for (const Case& c : cases) {
    const fs::path dir = AssetsWith(c.file, c.text);
    try {
      GameAssets::Load(dir);
      // Reached only when Load returns. It records the failure without leaving the loop, so the
      // folder is still removed.
      ADD_FAILURE() << c.file << " with a bad " << c.field << " loaded";
    } catch (const rk::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.file), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace game::test
