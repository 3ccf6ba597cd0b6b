// Hostile game data, one case per kind of fault: each run of the real game against a damaged copy
// of the assets must end with exit status 1 and one line naming the file and the field, never an
// abort, a hang or unbounded memory. Sounds and clips are read while the race scene is built, so
// the runs go on long enough to reach it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>
#include "tests/TempFolder.h"
#include "tests/integration/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using rk::test::RunResult;

/// A short headless run over these assets; its output is what it printed on standard error.
RunResult RunGame(const fs::path& assets, const fs::path& data) {
  // The time limit turns a hang into a failure rather than a stuck test run.
  const std::string cmd = "timeout -s KILL 60 " + std::string(RAMKART_BINARY_DIR) + "/ramkart --headless --frames 240 --assets '" +
                          assets.string() + "' --data-dir '" + data.string() + "' 2>&1 >/dev/null";
  return rk::test::Finish(rk::test::StartCommand(cmd));
}

// A file that cannot be opened reads as an empty string. The mutations below then throw in
// json::parse, so a renamed asset shows up as a test failure and not as an unchanged copy.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the game is started on it. Existing content is replaced.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

using Mutation = std::function<void(const fs::path& assets)>;

// Sets the value at a JSON pointer to `raw`, written into the file exactly as given (so it can
// be text no JSON library would produce, such as 1e400).
Mutation SetRaw(const std::string& file, const std::string& pointer, const std::string& raw) {
  // Captures by value: the lambda is kept in a Case and runs long after the arguments of SetRaw
  // are gone.
  return [=](const fs::path& assets) {
    json doc = json::parse(ReadText(assets / file));
    // Puts a marker string where the value belongs, since the library can't hold raw text. A
    // pointer to a key that does not exist adds that key, so a mistyped pointer would leave the
    // real field undamaged.
    doc[json::json_pointer(pointer)] = "@@raw@@";
    std::string text = doc.dump(1);
    // The marker is 7 characters plus its two quotes, hence 9. Replacing the quotes as well turns
    // "volume": "@@raw@@" into "volume": 1e400; a raw value that should be a string has to bring
    // its own quotes, as "loud" does.
    text.replace(text.find("\"@@raw@@\""), 9, raw);
    WriteText(assets / file, text);
  };
}

// For changes to the structure of a file. The result goes through dump, so it is always text the
// library can produce; values outside that need SetRaw.
Mutation Edit(const std::string& file, std::function<void(json&)> edit) {
  return [=](const fs::path& assets) {
    json doc = json::parse(ReadText(assets / file));
    edit(doc);
    WriteText(assets / file, doc.dump(1));
  };
}

// Builds a JSON array by calling `point` with 0 to count - 1, in order.
json Points(std::size_t count, const std::function<json(std::size_t)>& point) {
  json points = json::array();
  for (std::size_t i = 0; i < count; ++i) points.push_back(point(i));
  return points;
}

/// Puts one of the things that cannot be read as a file where an asset file was.
Mutation Unreadable(std::string file, std::string_view kind) {
  return [file = std::move(file), kind](const fs::path& assets) {
    fs::remove(assets / file);
    for (const rk::test::UnreadableKind& k : rk::test::kUnreadableKinds)
      if (kind == k.name) k.make(assets / file);
  };
}

// One fault and what the error line must say about it. Both texts are looked up as substrings, so
// a field may stop early: "track.points[" accepts whichever index the game reports.
struct Case {
  const char* name;
  // Applied to a fresh copy of the assets, after the copying and before the run.
  Mutation mutate;
  const char* file;   ///< the data file the line must name
  const char* field;  ///< and the field path (or "(file)")
};

std::vector<Case> Cases() {
  const std::string sounds = "sounds.json", meadow = "levels/meadow.json";
  return {
      // Faults that aborted the game: the sound table and its clips are read during the race build.
      {"sound field of the wrong type", SetRaw(sounds, "/sounds/0/volume", "\"loud\""), "sounds.json",
       "sounds[0].volume"},
      {"haptic pulse past full strength", SetRaw("haptics.json", "/patterns/heavy/0/strength", "1.5"), "haptics.json",
       "patterns.heavy[0].strength"},
      {"haptics table missing", [](const fs::path& a) { fs::remove(a / "haptics.json"); }, "haptics.json", "(file)"},
      {"item icon that is not a picture", SetRaw("objects.json", "/items/0/icon", "\"sounds/Coin.wav\""),
       "objects.json", "items[0].icon"},
      {"sound table missing", [](const fs::path& a) { fs::remove(a / "sounds.json"); }, "sounds.json", "(file)"},
      {"sound table is not JSON", [](const fs::path& a) { WriteText(a / "sounds.json", "{\"sounds\": ["); },
       "sounds.json", "sounds[0]: expected valid JSON"},
      {"WAV file truncated", [](const fs::path& a) { fs::resize_file(a / "sounds/Coin.wav", 30); }, "sounds.json",
       "sounds[2].clip"},
      {"WAV file that is text", [](const fs::path& a) { WriteText(a / "sounds/Coin.wav", "not a sound"); },
       "Coin.wav", "sounds[2].clip"},
      {"clip path is a folder", SetRaw(sounds, "/sounds/2/clip", "\"sounds\""), "sounds.json", "sounds[2].clip"},
      {"number past double range in the sound table", SetRaw(sounds, "/sounds/0/volume", "1e400"), "sounds.json",
       "sounds[0].volume"},
      {"number past double range in game.json", SetRaw("game.json", "/preGameDelay", "1e400"), "game.json",
       "preGameDelay"},
      {"number past double range in a track point", SetRaw(meadow, "/track/points/3/2", "-1e400"), "meadow.json",
       "track.points[3]"},
      // Faults that hung while memory grew.
      {"track point at z = -2147483649", SetRaw(meadow, "/track/points/3/2", "-2147483649"), "meadow.json",
       "track.points[3][2]"},
      {"a 6,000 km track", SetRaw(meadow, "/track/points/10/0", "6000000"), "meadow.json", "track.points[10][0]"},
      {"a track longer than the cap inside the world",
       Edit(meadow, [](json& d) {
         d["track"]["points"] = Points(40, [](std::size_t i) { return json::array({i % 2 ? 19000 : -19000, 0, i * 10}); });
       }),
       "meadow.json", "track.points["},
      {"100,000 track points",
       Edit(meadow, [](json& d) {
         d["track"]["points"] = Points(100000, [](std::size_t i) { return json::array({0, 0, i}); });
       }),
       "meadow.json", "track.points"},
      {"2,000 x 50 scatter parts",
       Edit(meadow, [](json& d) {
         json& s = d["scenery"]["scatter"][0];
         s["count"] = 2000;
         const json part = s["parts"][0];
         s["parts"] = json::array();
         for (int i = 0; i < 50; ++i) s["parts"].push_back(part);
       }),
       "meadow.json", "(top level)"},
      {"checker cells past the mesh budget",
       Edit(meadow, [](json& d) {
         json checker = {{"shape", "checker"}, {"position", {0, 0, 0}}, {"color", "#ffffff"}, {"color2", "#000000"},
                         {"cellsX", 64}, {"cellsY", 64}};
         for (int i = 0; i < 40; ++i) d["scenery"]["props"].push_back(checker);
       }),
       "meadow.json", "(top level)"},
      {"clip that is /dev/zero", SetRaw(sounds, "/sounds/2/clip", "\"/dev/zero\""), "sounds.json", "sounds[2].clip"},
      {"clip linked to /dev/zero", Unreadable("sounds/Coin.wav", "link to /dev/zero"), "sounds.json", "sounds[2].clip"},
      {"clip that is a FIFO", Unreadable("sounds/Coin.wav", "fifo"), "Coin.wav", "sounds[2].clip"},
      {"data file linked to /dev/zero", Unreadable("game.json", "link to /dev/zero"), "game.json", "(file)"},
      {"data file that is a folder", Unreadable("lighting.json", "folder"), "lighting.json", "(file)"},
      {"brackets nested four million deep",
       [](const fs::path& a) { WriteText(a / "game.json", std::string(4000000, '[')); }, "game.json", "(file)"},
      {"data file past the size cap",
       [](const fs::path& a) { WriteText(a / "game.json", ReadText(a / "game.json") + std::string(5u << 20, ' ')); },
       "game.json", "(file)"},
      // Values that passed unchecked.
      {"prop position overflowing a float", SetRaw(meadow, "/scenery/props/0/position/0", "1e39"), "meadow.json",
       "scenery.props[0].position"},
      {"track point overflowing a float", SetRaw(meadow, "/track/points/3/1", "1e39"), "meadow.json",
       "track.points[3][1]"},
      {"sound pitch overflowing a float", SetRaw(sounds, "/sounds/0/pitch", "1e39"), "sounds.json",
       "sounds[0].pitch"},
      {"upgrade cost overflowing a float", SetRaw("upgrades.json", "/upgrades/values/0/cost/keys/1/1", "1e39"),
       "upgrades.json", "upgrades.values[0].cost.keys[1][1]"},
      {"gravity overflowing a float", SetRaw("physics.json", "/gravity/1", "-1e39"), "physics.json", "gravity"},
      {"integer 4294967297 in a 0..10 field", SetRaw("game.json", "/preGameDelay", "4294967297"), "game.json",
       "preGameDelay"},
      {"integer 99999999999", SetRaw("levels/levelsets.json", "/stagesPerLevel", "99999999999"), "levelsets.json",
       "stagesPerLevel"},
      {"integer past 64 bits", SetRaw("game.json", "/opponentKillCoinAmount", "18446744073709551615"), "game.json",
       "opponentKillCoinAmount"},
      {"pad position beyond its lane", SetRaw("landingpads/ladder.json", "/pads/0/position/2", "1e7"), "ladder.json",
       "pads[0].position"},
      // Clip paths that reach outside the assets folder.
      {"clip path climbing out", SetRaw(sounds, "/sounds/2/clip", "\"../../../../etc/passwd\""), "sounds.json",
       "sounds[2].clip"},
      {"absolute clip path", SetRaw(sounds, "/sounds/2/clip", "\"/etc/passwd\""), "sounds.json", "sounds[2].clip"},
      {"level file linked out of the folder",
       [](const fs::path& a) {
         fs::rename(a / "levels/meadow.json", a.parent_path() / "meadow.json");
         fs::create_symlink(a.parent_path() / "meadow.json", a / "levels/meadow.json");
       },
       "levelsets.json", "DefaultLevelSet: expected names of files inside the assets folder (levels/meadow.json"},
      {"clip path with a dot part", SetRaw(sounds, "/sounds/2/clip", "\"sounds/./Coin.wav\""), "sounds.json",
       "sounds[2].clip"},
  };
}

using HostileData = rk::test::TempFolder;

TEST_F(HostileData, EveryKindOfBadFileEndsTheRunWithOneLineNamingTheFileAndField) {
  const std::vector<Case> cases = Cases();
  int refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path assets = dir / "assets", data = dir / "data";
    fs::remove_all(dir);
    fs::create_directories(assets);
    fs::copy(fs::path(RAMKART_ASSET_DIR), assets, fs::copy_options::recursive);
    c.mutate(assets);

    const RunResult r = RunGame(assets, data);
    EXPECT_EQ(r.status, 1) << r.output;
    const bool oneLine = !r.output.empty() && r.output.find('\n') == r.output.size() - 1;
    EXPECT_TRUE(oneLine) << r.output;
    EXPECT_EQ(r.output.rfind("ramkart: bad game data: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string(c.field)), std::string::npos) << r.output;
    if (r.status == 1 && oneLine) ++refused;
    std::printf("  %-48s status %d: %s", c.name, r.status, r.output.c_str());
  }
  std::printf("hostile data: %d of %zu cases refused with one line\n", refused, cases.size());
}

// A file the game may not read is named like any other fault (root reads everything, so the
// case only means something for an ordinary user).
TEST_F(HostileData, UnreadableDataFileIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  fs::copy(fs::path(RAMKART_ASSET_DIR), assets, fs::copy_options::recursive);
  fs::permissions(assets / "upgrades.json", fs::perms::none);
  const RunResult r = RunGame(assets, dir / "data");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("upgrades.json: (file): expected a readable JSON file (cannot open it"), std::string::npos)
      << r.output;
}

// The damaged copies above only mean something if the untouched copy runs cleanly.
TEST_F(HostileData, TheUntouchedCopyRuns) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  fs::copy(fs::path(RAMKART_ASSET_DIR), assets, fs::copy_options::recursive);
  const RunResult r = RunGame(assets, dir / "data");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

}  // namespace
