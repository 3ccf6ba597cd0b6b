/*
 * Checks that loading the game's assets takes its values from the JSON files and refuses a bad
 * file with an error naming the file and the field. A test copies the shipped asset folder to a
 * scratch folder, overwrites one file there and loads the copy, so the shipped files stay
 * untouched. The loaded assets are handed out by the static GameAssets::Get and so outlive a test,
 * which is why two of the tests end by loading the shipped folder again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Data.h"
#include "game/app/GameAssets.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

/// A copy of the game's assets with one file replaced.
fs::path AssetsWith(const std::string& file, const std::string& text) {
  // One folder per process and test: ctest runs the tests of this file side by side.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Slashes would make extra folder levels, so "levels/meadow.json" becomes "levels_meadow.json"
  // and the scratch folder is a single new entry in the temp directory.
  std::string stem = file;
  std::replace(stem.begin(), stem.end(), '/', '_');
  const fs::path dir = fs::temp_directory_path() /
                       ("ramkart_assets_" + std::to_string(::getpid()) + "_" + test->name() + "_" + stem);
  // Cases of one test that replace the same file share this folder name, and fs::copy without an
  // overwrite option fails on files that already exist, so leftovers must go first.
  fs::remove_all(dir);
  fs::copy(RAMKART_ASSET_DIR, dir, fs::copy_options::recursive);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller loads the folder. Opening it truncates the copied file.
  std::ofstream(dir / file) << text;
  return dir;
}

/// The assets with `file` replaced by `text` are refused with a message naming the file and the
/// field.
void ExpectRefused(const std::string& file, const std::string& text, const std::string& field) {
  const fs::path dir = AssetsWith(file, text);
  try {
    GameAssets::Load(dir);
    // Reached only when Load returned normally. The failure is non-fatal, so the scratch folder is
    // still removed below.
    ADD_FAILURE() << file << " with a bad " << field << " loaded";
  } catch (const rk::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(file), std::string::npos) << what;
    EXPECT_NE(what.find(field), std::string::npos) << what;
  }
  fs::remove_all(dir);
}

TEST(GameAssets, CameraAndKartBodyValuesComeFromTheirFiles) {
  const fs::path dir = AssetsWith("kart.json", R"({"groundProbeLength": 3, "chassisTiltRate": 5, "hiddenTagPosition": [1, 2, 3],
      "spacing": {"length": 2.5, "width": 2, "height": 1.5, "speed": 8, "returnSpeed": 2, "maxOffset": 1.5}})");
  GameAssets::Load(dir);
  const GameAssets& a = GameAssets::Get();
  EXPECT_FLOAT_EQ(a.kartBody.groundProbeLength, 3.0f);
  EXPECT_FLOAT_EQ(a.kartBody.chassisTiltRate, 5.0f);
  EXPECT_FLOAT_EQ(a.kartBody.hiddenTagPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(a.kartBody.spacing.length, 2.5f);
  EXPECT_FLOAT_EQ(a.kartBody.spacing.maxOffset, 1.5f);
  EXPECT_GT(a.camera.lens.lookAt.z, a.camera.lens.localPosition.z);  // the lens looks down the road
  EXPECT_EQ(a.kartLooks.stages.size(), 10u);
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
  // Each text replaces the whole file and is wrong in the field named beside it: a negative
  // length, a position with two numbers, a returnSpeed equal to speed (2 and 2), a positive
  // gravity, a negative count and a missing templates entry.
  const Case cases[] = {
      {"kart.json", R"({"groundProbeLength": -1, "chassisTiltRate": 8, "hiddenTagPosition": [0, 0, -50]})", "groundProbeLength"},
      {"kart.json", R"({"groundProbeLength": 2, "chassisTiltRate": 8, "hiddenTagPosition": [0, 0]})", "hiddenTagPosition"},
      {"kart.json", R"({"groundProbeLength": 2, "chassisTiltRate": 8, "hiddenTagPosition": [0, 0, -50],
          "spacing": {"length": 2.5, "width": 2, "height": 1.5, "speed": 2, "returnSpeed": 2, "maxOffset": 1.5}})", "returnSpeed"},
      {"roster.json", R"({"defaultGravity": 20, "opponentCount": 7})", "defaultGravity"},
      {"roster.json", R"({"defaultGravity": -20, "opponentCount": -1})", "opponentCount"},
      {"objects.json", R"({"population": {"utilityCount": 24}, "kinds": []})", "templates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ExpectRefused(c.file, c.text, c.field);
  }
}

TEST(GameAssets, ABadCameraOrLooksValueNamesTheFileAndTheField) {
  // Each case spoils one value of the real file (or removes it when `value` is null; a value
  // starting with "=" copies the file's own value at that pointer).
  struct Case {
    const char* file;
    const char* pointer;
    const char* value;
    const char* field;
  };
  const Case cases[] = {
      {"camera.json", "/lens", nullptr, "lens"},
      {"camera.json", "/defaultFOV", "200", "defaultFOV"},
      {"camera.json", "/defaultFOV", "60.5", "defaultFOV"},
      {"camera.json", "/nearClipPlane", "2000", "nearClipPlane"},
      {"camera.json", "/FOVHit", R"({"keys": []})", "FOVHit"},
      {"camera.json", "/FOVHit", R"({"keys": [[0, 1], [0.5, 40]]})", "FOVHit"},
      {"camera.json", "/lens/lookAt", "=/lens/localPosition", "lookAt"},  // looking at itself
      {"camera.json", "/speedLines/rateOverVelocity", nullptr, "rateOverVelocity"},
      {"camera.json", "/speedLines/lifetime", "[0.5, 0.1]", "lifetime"},
      {"camera.json", "/positionSmoothing", "-1", "positionSmoothing"},
      {"camera.json", "/sceneryClearance", "0.1", "sceneryClearance"},  // inside the near plane's corners
      {"camera.json", "/hitDurration", "0.3", "hitDurration"},  // a misspelt key is refused, not ignored
      {"camera.json", "/speedLines/raduis", "1", "speedLines.raduis"},
      {"racers.json", "/player/steeringStrenght", "1", "player.steeringStrenght"},
      {"racers.json", "/effects/smoke/sise", "1", "effects.smoke.sise"},
      {"racers.json", "/opponent/startAdvantage", "[0.5, 0.2]", "opponent.startAdvantage"},
      {"racers.json", "/body/boostDuration", "0", "body.boostDuration"},
      // Files read by hand refuse a key their loader never looks up the same way.
      {"game.json", "/preGameDelai", "2", "preGameDelai"},
      {"objects.json", "/population/utilityCont", "3", "population.utilityCont"},
      {"levels/meadow.json", "/fogColour", "1", "fogColour"},
      {"landingpads/ladder.json", "/pads/0/multiplyer", "2", "pads[0].multiplyer"},
      {"upgrades.json", "/extra", "1", "extra"},
      {"presentation.json", "/crown/sise", "1", "crown.sise"},
      {"kartlooks.json", "/driver/hat", "1", "driver.hat"},
      {"sounds.json", "/coinPitchIncrase", "1", "coinPitchIncrase"},
      {"kartlooks.json", "/body/shape", R"("teapot")", "shape"},
      {"kartlooks.json", "/body/size", "[1, 0, 1]", "size"},
      {"kartlooks.json", "/stages/2/hides", R"(["Gold Wing"])", "hides"},
      {"kartlooks.json", "/stages/3/hides", R"(["Stock Bumper"])", "hides"},
      {"kartlooks.json", "/stages", "[]", "stages"},
      {"kartlooks.json", "/tailpipes/small", "[[0, 0, 0]]", "small"},
      {"kartlooks.json", "/driver/tiltStrength", "0", "tiltStrength"},
      {"kartlooks.json", "/driver/skins", "[]", "skins"},
  };
  for (const Case& c : cases) {
    // The shipped file is parsed afresh for each case, so one case's edit does not carry into the
    // next.
    std::ifstream in(fs::path(RAMKART_ASSET_DIR) / c.file);
    nlohmann::json doc = nlohmann::json::parse(in);
    const nlohmann::json::json_pointer at(c.pointer);
    // The null test must come first, as a null value has no first character to look at, and the
    // '=' form must be caught before the parse below, since it is not JSON.
    if (c.value && c.value[0] == '=') {
      // Adding 1 skips the '=', so "=/lens/localPosition" reads the pointer "/lens/localPosition".
      doc[at] = doc[nlohmann::json::json_pointer(c.value + 1)];
    } else if (c.value) {
      // Indexing with a pointer creates an object key that is missing, which is how the misspelt
      // fields get in. The value is JSON text, so a string needs its own quotes, as in "teapot".
      doc[at] = nlohmann::json::parse(c.value);
    } else {
      // Removal works on the containing object: "/speedLines/rateOverVelocity" erases
      // rateOverVelocity from speedLines, and "/lens" erases lens from the document root.
      doc[at.parent_pointer()].erase(at.back());
    }
    SCOPED_TRACE(c.pointer);
    ExpectRefused(c.file, doc.dump(), c.field);
  }
  GameAssets::Load(RAMKART_ASSET_DIR);
}

}  // namespace
}  // namespace game::test
