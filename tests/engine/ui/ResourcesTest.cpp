/*
 * Checks sprite loading from folders of picture files: order, sharing, subfolders, absent folders
 * and broken files. A scope object points the global asset folder at the one under test and puts
 * it back afterwards, since that folder and the sprite cache outlast a single test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Data.h"
#include "engine/render/Image.h"
#include "engine/ui/Resources.h"
#include "tests/DataErrorOf.h"

namespace rk::test {
namespace {

/// Points the asset folder somewhere else for one test.
struct AssetDirScope {
  // Copied before the constructor body overwrites the shared folder.
  std::filesystem::path saved = AssetDir();
  explicit AssetDirScope(const std::filesystem::path& p) {
    AssetDir() = p;
    // Without this, a name loaded under the old folder could be answered from the cache.
    Resources::ClearCache();
  }
  ~AssetDirScope() {
    AssetDir() = saved;
    Resources::ClearCache();
  }
};

TEST(Resources, TheFlagSpritesLoadSortedByName) {
  AssetDirScope assets(RAMKART_ASSET_DIR);
  const auto flags = Resources::LoadSprites("sprites/Flags");
  ASSERT_GE(flags.size(), 40u);
  for (std::size_t i = 1; i < flags.size(); ++i) EXPECT_LT(flags[i - 1]->name, flags[i]->name);
  EXPECT_EQ(flags.front()->name.size(), 2u);
  EXPECT_EQ(flags.front()->size, Vec2(64.0f, 40.0f));
  EXPECT_EQ(Resources::LoadSprites("sprites/Flags")[0], flags[0]) << "loaded once, then shared";
}

TEST(Resources, SubfoldersCountAbsentFoldersAreEmptyAndBadFilesAreNamed) {
  const auto dir = std::filesystem::temp_directory_path() / "rk_resources_test";
  // Clears what a run that stopped at a failed ASSERT left behind, since such a run skips the
  // removal at the end.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Icons" / "more");
  ASSERT_TRUE(Image::Filled(2, 2, Color(1.0f)).SavePng(dir / "Icons" / "b.png"));
  ASSERT_TRUE(Image::Filled(4, 2, Color(1.0f)).SavePng(dir / "Icons" / "more" / "a.png"));
  ASSERT_TRUE(Image::Filled(1, 1, Color(1.0f)).SavePng(dir / "Icons" / "A.PNG"));
  { std::ofstream(dir / "Icons" / "notes.txt") << "not a picture"; }
  AssetDirScope assets(dir);

  const auto icons = Resources::LoadSprites("Icons");
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0]->name, "A");
  EXPECT_EQ(icons[1]->name, "b");
  EXPECT_EQ(icons[2]->name, "a");  // Icons/more/a.png sorts after Icons/b.png
  EXPECT_TRUE(Resources::LoadSprites("Missing").empty());

  { std::ofstream(dir / "Icons" / "c.png") << "broken"; }
  // "Icons" has already been loaded with three sprites; left in the cache, it would be answered
  // without reading c.png.
  Resources::ClearCache();
  const std::string message = DataErrorOf([] { (void)Resources::LoadSprites("Icons"); });
  EXPECT_NE(message.find("c.png"), std::string::npos) << message;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rk::test
