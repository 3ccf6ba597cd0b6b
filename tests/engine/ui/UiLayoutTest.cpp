/*
 * Checks how a screen described in JSON becomes live UI objects. Parse turns the text into a
 * UiScreen, BuildScreen creates its elements in the fixture's engine, and the returned UiLayout
 * finds them by name. What is wrong with the data itself shows up while parsing, so those tests
 * need no engine and look only at the error text. The tests that build a screen share kScreen, so
 * a change to it reaches several of them.
 */
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace rk::test {
namespace {

/// A widget for the tests: remembers which element it was put on and the one it points at.
struct Marker : Component {
  RK_COMPONENT(Marker)
  std::string note;
  // Left unset when the data gives no "other".
  Ref<GameObject> other;
};

// Works in two stages. The outer function reads the fields while the screen is parsed, so a
// missing note is refused before anything is built. The function it returns runs during building,
// when the layout can turn the other element's name into an object.
UiWidgetTypes Widgets() {
  UiWidgetTypes types;
  types.Register("Marker", [](const DataNode& w) -> UiWidgetBuild {
    const std::string note = w.String("note");
    const std::string other = w.StringOr("other", "");
    // Captures by value because the locals are gone, and the parsed data may be too, by the time
    // the element is built.
    return [note, other](GameObject& go, const UiLayout& layout) {
      Marker& m = go.AddComponent<Marker>();
      m.note = note;
      if (!other.empty()) m.other = layout.Object(other);
    };
  });
  return types;
}

// The path is only a label for the text, and the error tests look for it in the messages. The
// DataFile is a temporary that ends with this expression, so a widget has to copy out what it
// needs for building.
UiScreen Parse(const std::string& text) { return UiScreen::FromData(DataFile::Parse(text, "ui/test.json").root(), Widgets()); }

// Returns an empty string when the screen is accepted; the searches in the caller then find
// nothing and the row fails. An exception of another type isn't caught and fails the test.
std::string ErrorOf(const std::string& text) {
  try {
    (void)Parse(text);
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

// The coin stands at the top level because a template nested under another element is refused. The
// input names its text by element name, and that text is its own child here.
const char* kScreen = R"({
  "sortingOrder": 3,
  "children": [
    { "name": "panel", "stretch": true, "group": { "alpha": 0.5 },
      "children": [
        { "name": "title", "anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -40], "size": [800, 120],
          "text": { "text": "Finish!", "fontSize": 90, "align": "UpperCenter" } },
        { "name": "go", "pos": [0, -300], "size": [400, 160], "image": { "sprite": "@rounded", "color": "#ffcc33" },
          "button": {}, "widgets": [ { "type": "Marker", "note": "pulse", "other": "title" } ] },
        { "name": "name", "size": [600, 100], "image": {}, "input": { "text": "nameText", "limit": 24 },
          "children": [ { "name": "nameText", "stretch": true, "text": { "text": "" } } ] },
        { "name": "hidden", "active": false, "image": { "fill": 0.25 } }
      ] },
    { "name": "coin", "template": true, "size": [64, 64], "image": { "sprite": "@disc" } }
  ]
})";

// Gives these tests a suite name of their own. The tests that need no fixture use UiLayoutData,
// since GoogleTest doesn't allow TEST and TEST_F in one suite.
struct UiLayoutTest : UiFixture {};

TEST_F(UiLayoutTest, BuildsNamedElementsWithTheirParts) {
  const UiScreen screen = Parse(kScreen);
  // Require reports a missing element or part by throwing DataError, so here it passes simply by
  // returning.
  screen.Require("go", UiPart::Image | UiPart::Button, "Marker");
  screen.Require("title", UiPart::Text);
  UiLayout layout = BuildScreen(engine, screen);
  // No frame runs in this test, so the layout pass is requested here, before the corners are read
  // at the end.
  Canvas::ForceUpdateCanvases(engine);

  EXPECT_EQ(layout.root().GetComponent<Canvas>()->sortingOrder, 3);
  EXPECT_EQ(layout.Get<Text>("title").text, "Finish!");
  EXPECT_FLOAT_EQ(layout.Get<Text>("title").fontSize, 90.0f);
  EXPECT_EQ(layout.Get<UiImage>("go").sprite->name, "@rounded");
  // The data gives the button no target, so it takes the graphic on its own element, the image.
  EXPECT_EQ(layout.Get<Button>("go").targetGraphic.Get(), layout.Object("go").GetComponent<Graphic>());
  EXPECT_EQ(layout.Get<Marker>("go").note, "pulse");
  EXPECT_EQ(layout.Get<Marker>("go").other.Get(), &layout.Object("title"));
  EXPECT_EQ(layout.Get<InputField>("name").characterLimit, 24);
  EXPECT_EQ(layout.Get<InputField>("name").textComponent.Get(), &layout.Get<Text>("nameText"));
  EXPECT_FALSE(layout.Object("hidden").activeSelf());
  EXPECT_FLOAT_EQ(layout.Get<UiImage>("hidden").fillAmount, 0.25f);
  EXPECT_TRUE(layout.Object("coin").isTemplate());
  // The title hangs 40 units under the top edge of the 1080 x 1920 reference, shown at 720 x 1280.
  const auto corners = layout.Rect("title").worldCorners();
  // The reference height of 1920 is shown in 1280 pixels, so 40 units become about 26.7 and the
  // top edge lies near 1253.3.
  EXPECT_NEAR(corners[1].y, 1280.0f - 40.0f * (1280.0f / 1920.0f), 0.5f);
}

TEST_F(UiLayoutTest, TheButtonOfALaidOutScreenTakesATap) {
  UiLayout layout = BuildScreen(engine, Parse(kScreen));
  int clicks = 0;
  layout.Get<Button>("go").onClick.Add([&clicks] { ++clicks; });
  Frames(1);
  const auto c = layout.Rect("go").worldCorners();
  // Corners 0 and 2 are diagonally opposite, so their average is the middle of the button.
  Tap(Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiLayoutTest, LookupsOfMissingElementsNameTheFileAndElement) {
  UiLayout layout = BuildScreen(engine, Parse(kScreen));
  EXPECT_THROW((void)layout.Object("nope"), DataError);
  try {
    (void)layout.Get<Button>("title");
    // Reached only if the lookup returns instead of throwing; FAIL then leaves the test at once.
    FAIL();
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("ui/test.json: title: expected the element to carry a rk::Button"),
              std::string::npos)
        << e.what();
  }
  const UiScreen screen = Parse(kScreen);
  // The title carries a Text and nothing else asked for here, so wanting a Button fails, and so
  // does wanting a Marker beside the Text it does have.
  EXPECT_THROW(screen.Require("title", UiPart::Button), DataError);
  EXPECT_THROW(screen.Require("missing"), DataError);
  EXPECT_THROW(screen.Require("title", UiPart::Text, "Marker"), DataError);
}

TEST_F(UiLayoutTest, NumberedElementsComeInOrderWithoutGaps) {
  // The names are out of order to show that the result is sorted by number. sX has no number after
  // the prefix and is passed over rather than refused.
  const UiScreen screen = Parse(R"({"children": [ {"name": "s1"}, {"name": "s0"}, {"name": "s2"}, {"name": "sX"} ]})");
  EXPECT_EQ(screen.Numbered("s"), (std::vector<std::string>{"s0", "s1", "s2"}));
  EXPECT_EQ(screen.RequireNumbered("s"), (std::vector<std::string>{"s0", "s1", "s2"}));
  EXPECT_THROW((void)screen.RequireNumbered("t"), DataError);               // none at all
  EXPECT_THROW((void)screen.RequireNumbered("s", UiPart::Text), DataError);  // no texts on them
  // s1 is missing between s0 and s2, which is an error rather than a shorter list.
  const UiScreen gap = Parse(R"({"children": [ {"name": "s0"}, {"name": "s2"} ]})");
  EXPECT_THROW((void)gap.Numbered("s"), DataError);
}

TEST(UiLayoutData, BadScreensAreRefusedNamingTheField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Paths count from zero, and a duplicate name is reported at its second use, children[1]. The
  // two minSize rows fail differently: 20 under a fontSize of 40 is refused while wrap is left at
  // its default, whereas with wrap off it is 50, above the fontSize, that is refused.
  const Case cases[] = {
      {R"({"children": [ {"name": "a"}, {"name": "a"} ]})", "children[1].name"},
      {R"({"children": [ {"name": "a", "sise": [1, 2]} ]})", "children[0].sise"},
      {R"({"children": [ {"name": "a", "text": {"align": "Middle"}} ]})", "children[0].text.align"},
      {R"({"children": [ {"name": "a", "image": {"sprite": "@blob"}} ]})", "children[0].image.sprite"},
      {R"({"children": [ {"name": "a", "image": {"sprite": "../x.png"}} ]})", "children[0].image.sprite"},
      {R"({"children": [ {"name": "a", "widgets": [ {"type": "Spinner"} ]} ]})", "children[0].widgets[0].type"},
      {R"({"children": [ {"name": "a", "widgets": [ {"type": "Marker"} ]} ]})", "children[0].widgets[0].note"},
      {R"({"children": [ {"name": "a", "input": {"text": "b"}} ]})", "children[0].input"},
      {R"({"children": [ {"name": "a", "button": {}} ]})", "children[0].button"},
      {R"({"children": [ {"name": "a", "pos": [1e9, 0]} ]})", "children[0].pos"},
      {R"({"children": [ {"name": "a", "text": {"fontSize": 40, "minSize": 20}} ]})", "children[0].text.minSize"},
      {R"({"children": [ {"name": "a", "text": {"fontSize": 40, "minSize": 50, "wrap": false}} ]})",
       "children[0].text.minSize"},
      {R"({"children": [ {"name": "a", "children": [ {"name": "b", "template": true} ]} ]})",
       "children[0].children[0].template"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find("ui/test.json"), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(UiLayoutData, BuiltInSpritesAreSoftEdgedShapes) {
  for (const char* name : {"@disc", "@ring", "@rounded", "@pill", "@triangle", "@diamond", "@star"}) {
    SpritePtr s = BuiltinSprite(name);
    // Stops here on a null sprite, since the next line reads through it.
    ASSERT_TRUE(s) << name;
    const Image& img = s->texture->image();
    EXPECT_EQ(img.At(0, 0).a, 0.0f) << name;  // corners are clear
    // The middle is solid (the ring's band, a little off the middle of its edge).
    const int y = std::string(name) == "@ring" ? img.height() / 2 - 54 : img.height() / 2 + 4;
    EXPECT_EQ(img.At(img.width() / 2, y).a, 1.0f) << name;
    EXPECT_EQ(BuiltinSprite(name), s) << "drawn once";
  }
  // An unknown built-in name gives null here, while a screen that uses one is refused during
  // parsing, as the @blob row shows.
  EXPECT_EQ(BuiltinSprite("@nothing"), nullptr);
}

}  // namespace
}  // namespace rk::test
