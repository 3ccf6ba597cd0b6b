// The panel widgets as the screen files make them: popup fades, tabs, pulses, pressable faces,
// and the load-time checks of their fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/WidgetTypes.h"
#include "game/screens/widgets/Button3D.h"
#include "game/screens/widgets/PopupView.h"
#include "game/screens/widgets/Pulses.h"
#include "game/screens/widgets/Tabs.h"
#include "../GameFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

// Time in these tests is counted in frames of this length, so 30 frames are half a second and 60 a
// whole one.
constexpr float kFrame = 1.0f / 60.0f;

// Reads the text with the game's own widget types. The file name given here is the one the load
// errors quote, and the refusal tests below look for it. Bad fields leave as an rk::DataError.
rk::UiScreen Parse(const std::string& text) {
  return rk::UiScreen::FromData(rk::DataFile::Parse(text, "ui/test.json").root(), GameWidgetTypes());
}

/// A 720 x 1280 screen with an event system; screens are built from JSON text.
struct WidgetFixture : ::testing::Test {
  // The engine must stay the first member: the event system is added to it while the fixture's
  // members are still being initialised, in the order they are declared.
  rk::Engine engine;
  rk::EventSystem& events = engine.AddSystem<rk::EventSystem>();
  rk::UiLayout layout;

  WidgetFixture() {
    engine.screen().width = 720;
    engine.screen().height = 1280;
  }
  // A text that is refused throws before the assignment, so the layout then keeps what it held.
  void Build(const std::string& text) { layout = rk::BuildScreen(engine, Parse(text)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  /// Screen pixels of an element's centre.
  rk::Vec2 CentreOf(const std::string& name) {
    // Brings the canvases up to date first, so the corners are right even when no frame has run
    // since the build or since an element moved.
    rk::Canvas::ForceUpdateCanvases(engine);
    std::array<rk::Vec3, 4> corners;
    layout.Rect(name).GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle of the rectangle.
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  }
  // Scripts a move and then a button-down for the frame about to run, and runs it. The input is
  // keyed by frame number, so it has to be queued before Frames. The pointer stays down until
  // Release.
  void Press(const std::string& name) {
    const rk::Vec2 at = CentreOf(name);
    const auto next = engine.time().frameCount + 1;
    engine.input().Script(next, rk::InputEvent{rk::InputEvent::Kind::PointerMove, at});
    engine.input().Script(next, rk::InputEvent{rk::InputEvent::Kind::PointerDown, at});
    Frames(1);
  }
  // The centre is worked out again, because the press may have moved the element: a face that
  // sinks by 15 is let go at its lowered centre.
  void Release(const std::string& name) {
    const rk::Vec2 at = CentreOf(name);
    engine.input().Script(engine.time().frameCount + 1, rk::InputEvent{rk::InputEvent::Kind::PointerUp, at});
    Frames(1);
  }
  // Takes two frames, one for the press and one for the release, so a test that counts frames must
  // allow for both.
  void Tap(const std::string& name) {
    Press(name);
    Release(name);
  }
};

// ---------------------------------------------------------------- PopupView

TEST_F(WidgetFixture, APopupTurnedOffAtOnceRunsTheOpeningCallbackThenFadesOutAndRunsItsOwn) {
  // The panel carries a group because PopupView needs one on its own element; the file checks at
  // the end refuse a popup without it.
  Build(R"({"children": [{"name": "panel", "size": [400, 400], "image": {}, "group": {},
                          "widgets": [{"type": "PopupView"}]}]})");
  PopupView& popup = layout.Get<PopupView>("panel");
  rk::CanvasGroup& group = layout.Get<rk::CanvasGroup>("panel");
  rk::Transform& t = layout.Object("panel").transform();
  // Starts hidden, scaled to nothing and deaf to the pointer.
  EXPECT_EQ(group.alpha, 0.0f);
  // Both flags must be off: an invisible panel that still blocked raycasts would swallow taps
  // meant for what lies under it.
  EXPECT_FALSE(group.interactable);
  EXPECT_FALSE(group.blocksRaycasts);
  EXPECT_EQ(t.localScale(), rk::Vec3(0.0f));

  std::vector<std::string> ran;
  // The panel takes input from the call itself, before any frame has run, while its alpha has yet
  // to rise.
  popup.OnOffPopup(true, [&] { ran.push_back("a"); });
  EXPECT_TRUE(group.interactable);
  // Three frames are 0.05 s, enough for the alpha to leave zero but far from the end of the fade,
  // so the next call interrupts an opening still under way.
  Frames(3);
  EXPECT_GT(group.alpha, 0.0f);
  // Closing jumps the opening to its end before the fade-out starts: "a" runs inside this call and
  // the panel stands at full alpha and scale, while "b" waits for the new fade. A caller can thus
  // rely on the opening callback even when the popup is closed early.
  popup.OnOffPopup(false, [&] { ran.push_back("b"); });
  EXPECT_EQ(ran, std::vector<std::string>{"a"});  // the fade-in was completed with its callback
  EXPECT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(t.localScale(), rk::Vec3(1.0f));
  // Input is cut off at the call, not at the end of the fade, so a panel on its way out can't be
  // clicked.
  EXPECT_FALSE(group.interactable);
  EXPECT_FALSE(group.blocksRaycasts);

  // The callback belongs to the longer of the two tweens, so it has not run yet although the scale
  // is already at zero.
  Frames(30);  // half the fade: the scale (0.5 s) is done, the alpha is not
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_NEAR(t.localScale().x, 0.0f, 1e-4f);
  EXPECT_GT(group.alpha, 0.0f);
  // Brings the count to 61 frames, one more than the 60 of the one-second fade, so rounding in the
  // summed frame times can't leave it just short.
  Frames(31);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(group.alpha, 0.0f);

  // Hiding a hidden panel keeps it hidden and unclickable.
  popup.OnOffPopup(false);
  // Longer than a whole fade, so a fade wrongly started from full alpha or scale would have run
  // its course and any lasting change would show.
  Frames(70);
  EXPECT_EQ(group.alpha, 0.0f);
  EXPECT_FALSE(group.interactable);
  EXPECT_EQ(t.localScale(), rk::Vec3(0.0f));
}

// ---------------------------------------------------------------- tabs

constexpr const char* kTabs = R"({"children": [
  {"name": "row", "size": [900, 200], "image": {}, "widgets": [{"type": "TabGroup"}],
   "children": [
     {"name": "a", "anchor": [0, 0.5], "pos": [150, 0], "size": [250, 150], "image": {},
      "widgets": [{"type": "TabButton", "group": "row",
                   "onTabSelected": [{"call": "Show", "on": "markA"}],
                   "onTabDeselected": [{"call": "Hide", "on": "markA"}]}]},
     {"name": "b", "anchor": [0.5, 0.5], "size": [250, 150], "image": {},
      "widgets": [{"type": "TabButton", "group": "row"}]},
     {"name": "c", "anchor": [1, 0.5], "pos": [-150, 0], "size": [250, 150], "image": {},
      "widgets": [{"type": "TabButton", "group": "row",
                   "onTabSelected": [{"call": "Press", "on": "face"}],
                   "onTabDeselected": [{"call": "Release", "on": "face"}]}]},
     {"name": "markA", "active": false, "size": [10, 10]},
     {"name": "face", "pos": [0, 300], "size": [100, 100], "image": {},
      "widgets": [{"type": "Button3D", "onClickOffset": 20}]}
   ]}]})";

// Records selections and deselections of several tabs in one list, so a test can check their order
// across tabs and not just their number.
struct TabLog {
  std::vector<std::string> events;
  // The listeners keep a pointer to this log, so it must not move or go away while the tabs can
  // still fire. The name is captured by copy because callers may pass a temporary, as the loop
  // below does with its string literals.
  void Watch(TabButton& tab, const std::string& name) {
    tab.onTabSelected.Add([this, name] { events.push_back(name + ":select"); });
    tab.onTabDeselected.Add([this, name] { events.push_back(name + ":deselect"); });
  }
};

TEST_F(WidgetFixture, TheGroupSelectsItsLastTabAtTheFirstFrameAndClicksMoveTheSelection) {
  Build(kTabs);
  TabGroup& group = layout.Get<TabGroup>("row");
  TabLog log;
  // Listening starts before the first frame, or the group's own opening selection would go
  // unrecorded.
  for (const char* n : {"a", "b", "c"}) log.Watch(layout.Get<TabButton>(n), n);
  Frames(1);
  ASSERT_EQ(group.tabButtons.size(), 3u);  // each tab subscribed before the group's first frame
  EXPECT_EQ(group.selectedTab.Get(), &layout.Get<TabButton>("c"));
  EXPECT_EQ(log.events, std::vector<std::string>{"c:select"});
  // The tab's background is the image on its own element; the screen text doesn't name one.
  EXPECT_EQ(layout.Get<TabButton>("a").background.Get(), layout.Object("a").GetComponent<rk::UiImage>());
  rk::RectTransform& face = layout.Rect("face");
  // The face rests at y 300 and sinks by its onClickOffset of 20, hence 280.
  EXPECT_EQ(face.anchoredPosition(), rk::Vec2(0.0f, 280.0f));  // the file wired c to press the face

  // One tap, the events it should cause in order, and the tab selected afterwards.
  struct Step {
    const char* tap;
    std::vector<std::string> events;
    const char* selected;
  };
  // The steps run on one screen and each starts from the selection the one before left, so their
  // order matters. The first relies on c having been selected at the first frame.
  const Step steps[] = {
      {"c", {"c:deselect", "c:select"}, "c"},  // the selected tab again: deselect, then select
      {"a", {"c:deselect", "a:select"}, "a"},
      {"b", {"a:deselect", "b:select"}, "b"},
  };
  for (const Step& s : steps) {
    // Drops the events of the step before, so each comparison covers a single tap.
    log.events.clear();
    Tap(s.tap);
    EXPECT_EQ(log.events, s.events) << "tap on " << s.tap;
    EXPECT_EQ(group.selectedTab.Get(), &layout.Get<TabButton>(s.selected)) << "tap on " << s.tap;
  }
  // What the file wired: a's marker shown while a was selected, hidden again; the face back up.
  EXPECT_FALSE(layout.Object("markA").activeSelf());
  // Leaving c released the face, which returned to exactly 300: the repeated tap on c did not let
  // the offset add up.
  EXPECT_EQ(face.anchoredPosition(), rk::Vec2(0.0f, 300.0f));
  // With b selected the marker is hidden, so selecting a once more shows that its wiring works on
  // a later visit too.
  Tap("a");
  EXPECT_TRUE(layout.Object("markA").activeSelf());
}

// The group's element here is an earlier sibling of the tab. In kTabs the tabs are children of the
// group's element, and that arrangement is accepted.
TEST_F(WidgetFixture, AGroupMadeBeforeItsTabsIsRefusedSinceItWouldSelectBeforeTheyJoin) {
  try {
    Build(R"({"children": [{"name": "row", "widgets": [{"type": "TabGroup"}]},
                           {"name": "t", "image": {}, "widgets": [{"type": "TabButton", "group": "row"}]}]})");
    // Reached only when the build throws nothing, which would otherwise let the test pass without
    // a check.
    ADD_FAILURE() << "built";
  } catch (const rk::DataError& e) {
    // The message has to point at the tab's group field, children[1], and not at the group that
    // stands too early.
    EXPECT_NE(std::string(e.what()).find("ui/test.json: children[1].widgets[0].group: expected \"row\" to come after the tab"),
              std::string::npos)
        << e.what();
  }
}

// Needs the running game rather than the bare widget fixture, because SetUpgradeActive changes the
// choice held by the pre-race screen of the live interface controller.
TEST(ShopTabs, TheShopsTabsSelectTheirUpgradeFromTheScreenFile) {
  GameFixture f;
  f.StartRace();
  UserInterfaceController* ui = TheGame().userInterfaceController.Get();
  ASSERT_NE(ui, nullptr);
  // Starts from the upgrade that the last tab does not stand for, so finding Coins later proves
  // that the tab set it.
  ui->preRace().selectedUpgrade = UpgradeType::Speed;
  rk::UiLayout shop = rk::BuildScreen(f.engine, Parse(R"({"children": [
    {"name": "tabs", "size": [800, 200], "image": {"color": [0.1, 0.2, 0.3, 1]}, "widgets": [{"type": "TabGroup"}],
     "children": [
       {"name": "speedTab", "image": {"color": [1, 0, 0, 1]},
        "widgets": [{"type": "UIUpgrade", "upgradeType": "Speed"},
                    {"type": "TabButton", "group": "tabs", "onTabSelected": [{"call": "SetUpgradeActive"}]}]},
       {"name": "coinsTab", "image": {"color": [0, 1, 0, 1]},
        "widgets": [{"type": "UIUpgrade", "upgradeType": "Coins"},
                    {"type": "TabButton", "group": "tabs", "onTabSelected": [{"call": "SetUpgradeActive"}]}]}
     ]}]})"));
  f.Frames(1);
  EXPECT_EQ(ui->preRace().selectedUpgrade, UpgradeType::Coins);  // the last tab, at the first frame
  // Calls the group directly instead of tapping, so the check rests on the wiring alone and not on
  // where the tabs lie on the screen.
  shop.Get<TabGroup>("tabs").OnTabSelected(shop.Get<TabButton>("speedTab"));
  EXPECT_EQ(ui->preRace().selectedUpgrade, UpgradeType::Speed);
}

// ---------------------------------------------------------------- pulses and faces

TEST_F(WidgetFixture, ATransformPulseBreathesBetweenNinetyAndOneHundredTenPercentOncePerSecond) {
  // A speed of 2 pi radians a second gives a period of one second. The amplitude is a share of the
  // element's own scale: 2 x (1 - 0.1) = 1.8 at the bottom and 2 x (1 + 0.1) = 2.2 at the top.
  Build(R"({"children": [{"name": "go", "scale": 2,
    "widgets": [{"type": "UITransformPulse", "speed": 6.283185307, "amplitude": 0.1}]}]})");
  rk::Transform& t = layout.Object("go").transform();
  // Both start beyond the expected range on the wrong side, so the first frame replaces them.
  float lo = 10.0f, hi = 0.0f;
  // Sixty frames cover one period, with a quarter of it at frame 15 and three quarters at frame
  // 45, so the samples land on both extremes.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    lo = std::min(lo, t.localScale().x);
    hi = std::max(hi, t.localScale().x);
  }
  EXPECT_NEAR(lo, 1.8f, 1e-3f);
  EXPECT_NEAR(hi, 2.2f, 1e-3f);
  EXPECT_NEAR(t.localScale().x, 2.0f, 1e-3f);  // one whole period
  EXPECT_EQ(t.localScale().y, t.localScale().x);

  Frames(15);  // a quarter on: the top of the swing
  EXPECT_NEAR(t.localScale().x, 2.2f, 1e-3f);
  // Switched off at the top of the swing, where a reset to the authored scale of 2 would be plain
  // to see.
  layout.Get<UITransformPulse>("go").SetEnabled(false);
  Frames(20);
  EXPECT_NEAR(t.localScale().x, 2.2f, 1e-3f);  // switched off: stays where it was
}

TEST_F(WidgetFixture, AnImagePulseFollowsItsCurveInScaledOrRealTime) {
  // Both curves rise from 0 to 1 over one second and then loop, so at speed 1 the alpha equals the
  // fraction of the current second that has passed.
  Build(R"({"children": [
    {"name": "scaled", "image": {}, "widgets": [{"type": "UIPulse", "speed": 1,
      "alpha": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrap": "loop"}}]},
    {"name": "real", "image": {}, "widgets": [{"type": "UIPulse", "speed": 1, "unscaledTime": true,
      "alpha": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrap": "loop"}}]}]})");
  // Stopped before the first frame, so the scaled pulse never leaves the start of its curve, while
  // the real-time one reaches 0.5 after 30 frames. The tolerance of 0.02 is a little over one
  // frame's step of 1/60.
  engine.time().timeScale = 0.0f;
  Frames(30);
  EXPECT_NEAR(layout.Get<rk::UiImage>("scaled").color.a, 0.0f, 1e-4f);
  EXPECT_NEAR(layout.Get<rk::UiImage>("real").color.a, 0.5f, 0.02f);
}

TEST_F(WidgetFixture, AFaceSinksWhilePressedAndAnOverriddenOneStaysDownUntilToldOtherwise) {
  // The plain button moves a child named as its target; the held one names no target and moves its
  // own element.
  Build(R"({"children": [
    {"name": "plain", "pos": [-200, 0], "size": [200, 200], "image": {},
     "widgets": [{"type": "Button3D", "target": "plainFace", "onClickOffset": 15}],
     "children": [{"name": "plainFace", "pos": [0, 10], "size": [180, 180]}]},
    {"name": "held", "pos": [200, 0], "size": [200, 200], "image": {},
     "widgets": [{"type": "Button3D", "onClickOffset": 15, "overrideDisplayActive": true}]}]})");
  Frames(1);
  // The button to press, the element that moves, its resting position, and whether it is still
  // down after the release.
  struct Row {
    const char* button;
    const char* face;
    rk::Vec2 up;
    bool staysDown;
  };
  for (const Row& r : {Row{"plain", "plainFace", {0, 10}, false}, Row{"held", "held", {200, 0}, true}}) {
    rk::RectTransform& face = layout.Rect(r.face);
    Press(r.button);
    // The offset is taken from the resting position: plainFace goes from y 10 to -5, the held
    // button from 0 to -15.
    EXPECT_EQ(face.anchoredPosition(), r.up + rk::Vec2(0, -15)) << r.button;
    Release(r.button);
    EXPECT_EQ(face.anchoredPosition(), r.staysDown ? r.up + rk::Vec2(0, -15) : r.up) << r.button;
    // For the held button this is what raises the face. The plain one is up already and must stay
    // there, not rise by another 15.
    layout.Get<Button3D>(r.button).SetDisplayActive(false);
    EXPECT_EQ(face.anchoredPosition(), r.up) << r.button;
  }
}

TEST_F(WidgetFixture, AHintSweepsAlongItsCurveAboutWhereItStarted) {
  Build(R"({"children": [{"name": "hint", "pos": [50, 70],
    "widgets": [{"type": "Tutorial", "amplitude": 100, "speed": 2,
                 "position": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrap": "pingpong"}}]}]})");
  // Together with the next 14 frames this makes 15, or 0.25 s. At speed 2 the curve is read at
  // 0.5, which adds half the amplitude of 100 to the starting x of 50.
  Frames(1);  // the start step reads the position; this frame moves it by one step
  Frames(14);
  const rk::Vec2 p = layout.Rect("hint").anchoredPosition();
  // One frame moves the hint by about 3.3 units, so a tolerance of 0.5 also catches a sweep that
  // starts a frame early or late.
  EXPECT_NEAR(p.x, 50.0f + 100.0f * (15.0f / 30.0f), 0.5f);
  EXPECT_EQ(p.y, 70.0f);
}

// ---------------------------------------------------------------- file checks

TEST(PanelWidgetData, BadWidgetFieldsStopTheLoadNamingTheFileAndField) {
  // The children text may hold several elements separated by commas, for rules that span two of
  // them.
  struct Case {
    const char* children;
    const char* expected;  ///< part of the message
  };
  // Rows that give only a field's path leave the rest of the wording open; the others pin down
  // what the message says was expected.
  const Case cases[] = {
      {R"({"name": "p", "widgets": [{"type": "PopupView"}]})", "children[0].widgets[0].type: expected its own element (\"p\") to carry a group"},
      {R"({"name": "t", "image": {}, "widgets": [{"type": "TabButton", "group": "nowhere"}]})",
       "children[0].widgets[0].group: expected the name of an element of this file (found \"nowhere\")"},
      {R"({"name": "g"}, {"name": "t", "image": {}, "widgets": [{"type": "TabButton", "group": "g"}]})",
       "children[1].widgets[0].group: expected \"g\" to carry the widget TabGroup"},
      {R"({"name": "t", "image": {}, "widgets": [{"type": "TabButton"}]})", "children[0].widgets[0].group"},
      {R"({"name": "g", "widgets": [{"type": "TabGroup"}]}, {"name": "t", "image": {},
          "widgets": [{"type": "TabButton", "group": "g", "onTabSelected": [{"call": "SetUpgradeActive"}]}]})",
       "children[1].widgets[0].onTabSelected[0].call: expected its own element (\"t\") to carry the widget UIUpgrade"},
      {R"({"name": "g", "widgets": [{"type": "TabGroup"}]}, {"name": "t", "image": {},
          "widgets": [{"type": "TabButton", "group": "g", "onTabSelected": [{"call": "Explode"}]}]})",
       "onTabSelected[0].call"},
      {R"({"name": "p", "image": {}, "widgets": [{"type": "UIPulse", "speed": 1, "alpha": 1, "sped": 2}]})",
       "children[0].widgets[0].sped: expected one of the widget's fields"},
      {R"({"name": "p", "image": {}, "widgets": [{"type": "UIPulse", "speed": 1}]})", "children[0].widgets[0].alpha"},
      {R"({"name": "u", "image": {}, "widgets": [{"type": "UIUpgrade", "upgradeType": "Armour"}]})",
       "children[0].widgets[0].upgradeType"},
      {R"({"name": "pop", "group": {}, "widgets": [{"type": "UnlockObjectPopup", "button": "b", "title": "b",
          "describe": "b", "content": "b"}]}, {"name": "b", "image": {}, "button": {}})",
       "children[0].widgets[0].title: expected \"b\" to carry a text"},
      {R"({"name": "f", "widgets": [{"type": "Button3D", "onClickOffset": "far"}]})",
       "children[0].widgets[0].onClickOffset"},
  };
  for (const Case& c : cases) {
    // Wraps the row as the whole child list, so its first element is children[0] in the message.
    const std::string text = std::string(R"({"children": [)") + c.children + "]}";
    try {
      (void)Parse(text);
      // Records the failure without ending the test, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted: " << c.children;
    } catch (const rk::DataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("ui/test.json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace game::test
