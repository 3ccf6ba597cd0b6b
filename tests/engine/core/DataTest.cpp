/*
 * Checks the JSON data layer from text to typed value: number limits, ranges, nesting depth, asset
 * paths and the files themselves, together with the wording of refusals. Most tests parse a small
 * document under the name t.json and read one field from it. A refusal is a DataError whose text
 * gives the file, then the path of the field, then what was expected. The tests that touch the
 * disk work in a temporary folder of their own and remove it at the end.
 */
#include "engine/core/Data.h"
#include "tests/DataErrorOf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>

namespace rk::test {
namespace {

namespace fs = std::filesystem;

// Parsing happens inside the guarded call, so an error from Parse itself is returned just like one
// from `read`. Some tests rely on that and pass a `read` that does nothing.
std::string ErrorOf(const std::string& text, const std::function<void(const DataNode&)>& read) {
  return DataErrorOf([&] { read(DataFile::Parse(text, "t.json").root()); });
}

struct Case {
  const char* value;
  const char* error;  ///< "" when the value is read
};

/// Reads `{"<key>": value}` for each case: a case without an error must be read, any other must
/// fail with a message that holds its error.
void ExpectReads(std::span<const Case> cases, const char* key, const std::function<void(const DataNode&)>& read) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is pasted in as raw JSON: key n and value 10 give {"n": 10}. A text value would
    // have to bring its own quotes.
    const std::string e = ErrorOf(std::string("{\"") + key + "\": " + c.value + "}", read);
    if (*c.error == '\0') EXPECT_EQ(e, "");
    else EXPECT_NE(e.find(c.error), std::string::npos) << e;
  }
}

// Integers are compared before they are narrowed; floats must be finite floats.
TEST(DataNode, NumbersAreCheckedBeforeTheyAreNarrowed) {
  // 4294967297 is 2^32 + 1; cut to 32 bits it would be 1 and pass as within 0..10. The last whole
  // number is 2^64 - 1, too large for a signed 64-bit integer, so it gets a message of its own.
  const Case ints[] = {
      {"10", ""},
      {"4294967297", "t.json: n: expected an integer in 0..10, found 4294967297"},
      {"-2147483649", "found -2147483649"},
      {"99999999999", "found 99999999999"},
      {"18446744073709551615", "expected an integer that fits 64 bits"},
      {"1.5", "expected an integer, found 1.5"},
  };
  ExpectReads(ints, "n", [](const DataNode& r) { (void)r.Int("n", 0, 10); });
  // Without bounds in the call, the limits are those of a 32-bit int.
  EXPECT_NE(ErrorOf("{\"n\": 4294967297}", [](const DataNode& r) { (void)r.Int("n"); }).find("expected an integer in -2147483648..2147483647"),
            std::string::npos);

  // 3.4e38 is just under the largest float. 1e39 fits a double but would turn into infinity as a
  // float, while 1e400 does not even fit a double, so its message quotes the text as written.
  const Case floats[] = {
      {"3.4e38", ""},
      {"1e39", "t.json: n: expected a finite number (within float range), found 1e+39"},
      {"-1e39", "found -1e+39"},
      {"1e400", "t.json: n: expected a number within double range, found 1e400"},
  };
  ExpectReads(floats, "n", [](const DataNode& r) { (void)r.Float("n"); });
  EXPECT_NE(ErrorOf("{\"v\": [0, 1e39, 0]}", [](const DataNode& r) { (void)r.Vec3Field("v"); }).find("t.json: v: expected [x, y, z] of finite"),
            std::string::npos);
  // Nothing is read here, so the refusal comes from parsing, which must still work out the full
  // path a[1].b[1].
  EXPECT_NE(ErrorOf("{\"a\": [{\"b\": 1}, {\"b\": [1, 2e999]}]}", [](const DataNode&) {}).find("t.json: a[1].b[1]: expected a number within double range"),
            std::string::npos);
}

// A range is two numbers in order inside its bounds; the ends themselves are allowed.
TEST(DataNode, RangesAreOrderedAndInsideTheirBounds) {
  const Case cases[] = {
      {"[0, 1]", ""},
      {"[0.5, 0.5]", ""},
      {"[0.75, 0.25]", "t.json: r: expected [low, high] with 0 <= low <= high <= 1, found"},
      {"[-0.5, 0.5]", "expected [low, high] with 0 <= low <= high <= 1"},
      {"[0.5, 1.5]", "expected [low, high] with 0 <= low <= high <= 1"},
      {"[0.5]", "t.json: r: expected [x, y]"},
  };
  ExpectReads(cases, "r", [](const DataNode& r) { (void)r.RangeField("r", 0.0f, 1.0f); });
  const DataFile empty = DataFile::Parse("{}", "t.json");
  // With the key missing, the given default is returned.
  EXPECT_EQ(empty.root().RangeOr("r", Vec2(0.25f, 0.75f), 0.0f, 1.0f), Vec2(0.25f, 0.75f));
}

TEST(DataFile, DeepNestingIsRefusedBeforeParsing) {
  // 64 levels is the deepest nesting accepted and 65 is refused below, which pins the limit from
  // both sides.
  const std::string ok = std::string(64, '[') + std::string(64, ']');
  EXPECT_EQ(ErrorOf(ok, [](const DataNode&) {}), "");
  // Brackets inside strings do not count.
  EXPECT_EQ(ErrorOf("{\"s\": \"" + std::string(100, '[') + "\\\"\"}", [](const DataNode&) {}), "");
  EXPECT_EQ(ErrorOf(std::string(65, '[') + std::string(65, ']'), [](const DataNode&) {}),
            "t.json: (file): expected JSON nested at most 64 levels deep");
}

TEST(DataNode, MessagesStayOnOneLine) {
  // A name from the data may hold anything; the message it ends up in is still one line.
  const std::string e = ErrorOf("{\"n\": \"two\\nlines\"}", [](const DataNode& r) {
    r.Child("n").Reject("a name used once (\"" + r.String("n") + "\" repeats)");
  });
  // JSON decoding turns the escaped \n into a real line break, and the message shows a question
  // mark in its place.
  EXPECT_EQ(e, "t.json: n: expected a name used once (\"two?lines\" repeats)");
  // Long messages are cut to 1000 characters: 997 of the text and three dots.
  EXPECT_EQ(DataError(std::string(5000, 'x')).what(), std::string(997, 'x') + "...");
}

TEST(AssetPath, OnlyPlainRelativePathsInsideTheFolderAreAccepted) {
  // The dots in x..y/z are part of a longer name; only a whole segment of one or two dots is
  // refused.
  const char* good[] = {"sounds/Coin.wav", "a", "sprites/Flags/GB.png", "x..y/z"};
  for (const char* p : good) EXPECT_EQ(AssetPathProblem(p), "") << p;
  const char* bad[] = {"", "/etc/passwd", "../x", "a/../../b", "./a", "a/.", "a//b", "a/", "a\\b", "C:x", "a\tb",
                       "a\nb"};
  for (const char* p : bad) EXPECT_NE(AssetPathProblem(p), "") << p;

  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("ramkart-assetpath-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "sounds");
  std::ofstream(root / "sounds" / "a.wav") << "x";
  // The path sounds/out.wav is well formed as text, so its refusal has to come from what lies on
  // disk: a link that leads out of the folder.
  fs::create_symlink("/etc/hostname", root / "sounds" / "out.wav");
  const DataFile f = DataFile::Parse(R"({"in": "sounds/a.wav", "out": "sounds/out.wav", "up": "../a.wav"})", "t.json");
  EXPECT_EQ(f.root().AssetPath("in", root), root / "sounds/a.wav");
  EXPECT_THROW((void)f.root().AssetPath("out", root), DataError);
  EXPECT_THROW((void)f.root().AssetPath("up", root), DataError);
  fs::remove_all(root);
}

// Only a regular file under the cap is read; a FIFO is refused at once instead of blocking.
TEST(ReadDataFile, RefusesAnythingButARegularFileUnderTheCap) {
  const fs::path dir = fs::temp_directory_path() / ("ramkart-readdata-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "ok.json") << "{}";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The file holds exactly 2 bytes, so a size equal to the cap is still accepted.
  EXPECT_EQ(ReadDataFile(dir / "ok.json", 2, "a file"), "{}");
  struct Case {
    fs::path file;
    std::uintmax_t cap;
    const char* why;
  };
  // A device such as /dev/zero reports no useful size and has no end, so it must be refused for
  // its kind and not by the cap.
  const Case cases[] = {
      {dir / "ok.json", 1, "it is 2 bytes, more than the 1 allowed"}, {dir / "missing", 100, "no such file"},
      {dir, 100, "it is a folder"},                    {dir / "fifo", 100, "it is not a regular file"},
      {"/dev/zero", 100, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    try {
      (void)ReadDataFile(c.file, c.cap, "a file");
      // Without this, a case that was read without an error would pass unnoticed.
      ADD_FAILURE() << c.file << " was read";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file.string() + ": (file): expected a file (" + c.why), std::string::npos)
          << e.what();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rk::test
