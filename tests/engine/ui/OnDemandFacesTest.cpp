// Faces fetched when a name first needs them (the web page's way): the characters wait as the
// stand-in, the face is asked for once, and the name is drawn with it once it has arrived.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/ui/Font.h"
#include "engine/ui/OnDemandFaces.h"
#include "tests/DataErrorOf.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/prefs/SaveFolder.h"

namespace rk::test {
namespace {

const std::filesystem::path kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::filesystem::path kDevanagariBold = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf";

std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (std::size_t pos = 0; pos < s.size();) out.push_back(utf8::Next(s, pos));
  return out;
}

class OnDemandFacesTest : public SaveFolder {
 public:
  void SetUp() override {
    SaveFolder::SetUp();
    // A UI face of its own (a copy), so that no other test's lookups are remembered in it.
    std::filesystem::copy_file(kDejaVuBold, dir / "Ui-Bold.ttf");
    ui = Font::Load(dir / "Ui-Bold.ttf");
  }
  void TearDown() override {
    OnDemandFaces::Uninstall();
    SaveFolder::TearDown();
  }
  /// The faces that draw each glyph of a line.
  std::vector<const Font*> Faces(const std::string& text) {
    std::vector<Font::ShapedGlyph> glyphs;
    ui->Shape(Decode(text), glyphs);
    std::vector<const Font*> faces;
    for (const auto& g : glyphs) faces.push_back(g.font);
    return faces;
  }
  FontPtr ui;
  std::vector<std::string> asked;
};

TEST_F(OnDemandFacesTest, ANameWaitsForItsFaceThenIsDrawnWithIt) {
  ASSERT_TRUE(std::filesystem::exists(kDevanagariBold));
  OnDemandFaces::Install(OnDemandFaces::Parse(R"({"faces": [
      {"bold": "Deva-Bold.ttf", "regular": "Deva.ttf", "covers": [[2304, 2431]]},
      {"bold": "Never-Bold.ttf", "regular": "Never.ttf", "covers": [[19968, 40959]]}]})", "index.json"),
                         dir, [this](const std::string& file) { asked.push_back(file); });

  const std::string name = "अनन्या";
  for (const Font* f : Faces(name)) EXPECT_EQ(f, ui.get()) << "the stand-in while the face is on its way";
  Faces(name);
  EXPECT_EQ(asked, std::vector<std::string>{"Deva-Bold.ttf"}) << "asked for once, the bold face for bold text";
  EXPECT_EQ(OnDemandFaces::pending(), 1);

  std::filesystem::copy_file(kDevanagariBold, dir / "Deva-Bold.ttf");
  const auto before = Font::atlasGeneration();
  OnDemandFaces::Arrived("Deva-Bold.ttf", true);
  EXPECT_GT(Font::atlasGeneration(), before) << "texts lay themselves out again";
  EXPECT_EQ(OnDemandFaces::pending(), 0);
  for (const Font* f : Faces(name)) {
    ASSERT_NE(f, ui.get());
    EXPECT_EQ(f->file().filename(), "Deva-Bold.ttf");
  }

  // A face that never comes: its characters are the stand-in for good, and it is not asked again.
  Faces("李");
  OnDemandFaces::Arrived("Never-Bold.ttf", false);
  EXPECT_EQ(Faces("李"), std::vector<const Font*>{ui.get()});
  EXPECT_EQ(asked.size(), 2u);
  // Latin stays in the UI face and asks for nothing.
  for (const Font* f : Faces("Ana")) EXPECT_EQ(f, ui.get());
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(OnDemandFacesTest, AFaceAlreadyInTheFolderIsReadWithoutAsking) {
  std::filesystem::copy_file(kDevanagariBold, dir / "Deva-Bold.ttf");
  OnDemandFaces::Install(
      OnDemandFaces::Parse(R"({"faces": [{"bold": "Deva-Bold.ttf", "regular": "Deva.ttf", "covers": [[2304, 2431]]}]})",
                           "index.json"),
      dir, [this](const std::string& file) { asked.push_back(file); });
  for (const Font* f : Faces("अनन्या")) EXPECT_EQ(f->file().filename(), "Deva-Bold.ttf");
  EXPECT_TRUE(asked.empty());
}

TEST(OnDemandFaceIndex, BadIndexesNameTheField) {
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {"[]", "expected a JSON object"},
      {R"({"faces": 3})", "faces:"},
      {R"({"faces": [{"regular": "a.ttf", "covers": []}]})", "faces[0].bold"},
      {R"({"faces": [{"bold": "../../etc/x.ttf", "regular": "a.ttf", "covers": []}]})", "without a folder"},
      {R"({"faces": [{"bold": "a.ttf", "regular": "a.ttf", "covers": [[5, 2]]}]})", "faces[0].covers[0]"},
      {R"({"faces": [{"bold": "a.ttf", "regular": "a.ttf", "covers": [[1, 9], [5, 12]]}]})", "faces[0].covers[1]"},
      {R"({"faces": [{"bold": "a.ttf", "regular": "a.ttf", "covers": [[1, 1114112]]}]})", "faces[0].covers[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string message = DataErrorOf([&] { (void)OnDemandFaces::Parse(c.json, "fonts/index.json"); });
    EXPECT_NE(message.find("fonts/index.json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
  }
  const OnDemandFace face = OnDemandFaces::Parse(
      R"({"faces": [{"bold": "a.ttf", "regular": "b.ttf", "covers": [[10, 20], [30, 30]]}]})", "x")[0];
  for (char32_t cp : {U'\x0a', U'\x14', U'\x1e'}) EXPECT_TRUE(face.Covers(cp));
  for (char32_t cp : {U'\x09', U'\x15', U'\x1f'}) EXPECT_FALSE(face.Covers(cp));
}

}  // namespace
}  // namespace rk::test
