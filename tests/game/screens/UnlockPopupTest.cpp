// The unlock popup, built from the game's own screen file: it closes by itself after its
// duration, or waits for its button; reopening replaces the model; closing stops the turning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "game/track/RacingUtilityController.h"
#include "game/screens/WidgetTypes.h"
#include "game/screens/widgets/UnlockObjectPopup.h"
#include "../TheGame.h"

namespace game::test {
namespace {

struct UnlockPopupFixture : ::testing::Test {
  rk::Engine engine;
  rk::UiLayout layout;
  UnlockObjectPopup* popup = nullptr;
  rk::CanvasGroup* group = nullptr;

  /// Builds assets/ui/unlock.json with the given duration, set before the first frame.
  void Build(float duration) {
    engine.screen().width = 720;
    engine.screen().height = 1280;
    layout = rk::BuildScreen(engine, rk::UiScreen::Load(RAMKART_ASSET_DIR, "ui/unlock.json", GameWidgetTypes()));
    popup = TheGame().unlockObjectPopup.Get();
    ASSERT_NE(popup, nullptr);
    group = popup->gameObject().GetComponent<rk::CanvasGroup>();
    popup->duration = duration;
    Seconds(1.0f / 60.0f);
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) engine.Frame(1.0f / 60.0f);
  }
  ObjectData Kind(const std::string& name) {
    ObjectData d;
    d.name = name;
    d.describe = name + " explained";
    d.templatePreview = engine.CreateTemplate("Preview " + name);
    d.offsetPreview = rk::Vec3(0.0f, -1.0f, 0.0f);
    d.scalePreview = rk::Vec3(2.0f);
    return d;
  }
  rk::Transform& content() { return layout.Object("unlockContent").transform(); }
  bool Shown() const { return group->alpha == 1.0f && group->interactable; }
  bool Hidden() const { return group->alpha == 0.0f && !group->interactable; }

  /// Taps the popup's button: it takes no more taps at once, and `fade` seconds later it is gone.
  void CloseWithTheButton(float fade) {
    layout.Get<rk::Button>("unlockButton").Press();
    EXPECT_FALSE(group->interactable) << "still taking taps right after the one that closed it";
    Seconds(fade);
    EXPECT_TRUE(Hidden()) << "still showing " << fade << " s after the tap";
  }
};

TEST_F(UnlockPopupFixture, WithADurationItClosesByItself) {
  Build(2.0f);
  popup->OpenObjectPopup(Kind("Slows"));
  EXPECT_EQ(layout.Get<rk::Text>("unlockTitle").text, "Slows");
  EXPECT_EQ(layout.Get<rk::Text>("unlockDescribe").text, "Slows explained");
  Seconds(1.5f);  // faded in half a second ago
  EXPECT_TRUE(Shown());
  engine.time().timeScale = 0.25f;  // the stay is counted in real seconds
  Seconds(1.6f);                    // 2 s after the fade-in ended: the fade-out has begun
  EXPECT_LT(group->alpha, 1.0f);
  EXPECT_FALSE(group->interactable);
  engine.time().timeScale = 1.0f;
  Seconds(1.0f);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(rk::Tween::CountOf(content()), 0);  // the turning stopped with the close
}

TEST_F(UnlockPopupFixture, WithADurationTheButtonClosesItEarlyAndTheLateCloseIsDropped) {
  Build(2.0f);
  popup->OpenObjectPopup(Kind("Slows"));
  Seconds(1.5f);
  ASSERT_TRUE(Shown());
  CloseWithTheButton(1.1f);
  // Opened again before the first opening's stay would have run out: it stays its full time.
  popup->OpenObjectPopup(Kind("Items"));
  Seconds(2.5f);  // 1 s fade-in, then 1.5 s of its 2 s stay
  EXPECT_TRUE(Shown());
  Seconds(1.6f);
  EXPECT_TRUE(Hidden());
}

TEST_F(UnlockPopupFixture, WithNoDurationItStaysOpenUntilTheButtonIsTapped) {
  Build(0.0f);
  popup->OpenObjectPopup(Kind("Items"));
  Seconds(10.0f);
  EXPECT_TRUE(Shown());
  CloseWithTheButton(1.0f);
}

TEST_F(UnlockPopupFixture, OpeningAgainReplacesTheTextsAndTheModelAndClosingStopsEveryTurn) {
  Build(0.0f);
  popup->OpenObjectPopup(Kind("Slows"));
  Seconds(0.5f);
  popup->OpenObjectPopup(Kind("Items"));  // the same frame as its model's clone of the first
  popup->OpenObjectPopup(Kind("Mix"));
  EXPECT_EQ(layout.Get<rk::Text>("unlockTitle").text, "Mix");
  ASSERT_EQ(content().childCount(), 1);
  const rk::Transform& model = content().GetChild(0);
  EXPECT_EQ(model.gameObject().name, "Preview Mix");
  EXPECT_EQ(model.localPosition(), rk::Vec3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(model.localScale(), rk::Vec3(2.0f));
  EXPECT_EQ(rk::Tween::CountOf(content()), 3);  // one more turning tween for each opening

  // Turning about the world's up axis, once in 15 s.
  const float before = content().localEulerAngles().y;
  Seconds(1.0f);
  const float turned = std::fmod(content().localEulerAngles().y - before + 720.0f, 360.0f);
  EXPECT_NEAR(turned, 3.0f * 360.0f / 15.0f, 0.5f);

  popup->CloseObjectPopup();
  EXPECT_EQ(rk::Tween::CountOf(content()), 0);
  Seconds(1.0f);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(content().childCount(), 1);  // the last model stays until the next opening
}

TEST(UnlockPopupInRace, AnAnnouncedUnlockOpensThePopupOfTheRaceScene) {
  GameFixture f;
  f.StartRace();
  RacingUtilityController* utilities = TheGame().racingUtilityController.Get();
  UnlockObjectPopup* popup = TheGame().unlockObjectPopup.Get();
  ASSERT_NE(utilities, nullptr);
  ASSERT_NE(popup, nullptr);
  std::string announced;
  utilities->OnUnlockAnnounced.Add([&](const ObjectData& d) { announced = d.name; });
  (void)utilities->UnlockUtility(GameConstant::UtilityObject::ObjectEnum::Slows, true);
  ASSERT_FALSE(announced.empty());
  f.Frames(70);
  EXPECT_EQ(popup->gameObject().GetComponent<rk::CanvasGroup>()->alpha, 1.0f);
  std::vector<rk::Text*> texts;
  popup->gameObject().GetComponentsInChildren<rk::Text>(texts);
  bool titled = false;
  for (const rk::Text* t : texts) titled = titled || t->text == announced;
  EXPECT_TRUE(titled) << announced;
}

}  // namespace
}  // namespace game::test
