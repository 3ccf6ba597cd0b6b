// The race's screen flow on the real screens: the start control, the screens following the game
// state and the delayed results, settings that act and are saved, the player's name, the B key
// and the three tutorials.
#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "tests/game/TheGame.h"
#include "game/race/CartManager.h"
#include "game/dev/DevKeys.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "../GameFixture.h"

namespace game::test {
namespace {

// Runs the race's real screens and drives them as a player would, with taps sent through the input
// path, or by changing the game state directly. Each test works through ui, the controller of the
// race now loaded; loading the next race replaces it, so a pointer or reference taken from the old
// screens must not be used after NextRace.
class FlowTest : public ::testing::Test, public GameFixture {
 protected:
  void SetUp() override {
    engine.AddSystem<rk::EventSystem>();
    rk::AudioListener::SetVolume(1.0f);
    StartRace();
    ui = TheGame().userInterfaceController.Get();
    ASSERT_NE(ui, nullptr);
  }
  // DevKeys::enabled and the listener volume are static and outlive this engine; left changed,
  // they would leak into the next test.
  void TearDown() override {
    DevKeys::enabled = false;
    rk::AudioListener::SetVolume(1.0f);
  }

  /// A tap through the input path (down this frame, up the next) at an element's centre.
  void Tap(const rk::GameObject& element) {
    // Brings the layout up to date first, since corners read from a stale one would put the tap
    // beside the element.
    rk::Canvas::ForceUpdateCanvases(engine);
    const auto corners = element.GetComponent<rk::RectTransform>()->worldCorners();
    // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 200) and (300, 260) give
    // (200, 230).
    const rk::Vec2 at((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    engine.input().Push({rk::InputEvent::Kind::PointerDown, at});
    Frames(1);
    engine.input().Push({rk::InputEvent::Kind::PointerUp, at});
    Frames(1);
  }
  void Press(std::string_view button) { Tap(ui->preGameScreen().Object(button)); }

  // An unset handle counts as hidden, and so does an active object under a hidden parent.
  static bool Shown(const UserInterfaceController::Rect& r) { return r && r->gameObject().activeInHierarchy(); }

  void StartTheRace() {
    Press("startControl");
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(TheGame().currentGameState, EGameState::InGame);
  }

  // The release is queued but not run, so on return the press still belongs to the current frame.
  // A caller can act in that same frame, and its next Frames call lifts the finger.
  void PressDown() {
    engine.input().Push({rk::InputEvent::Kind::PointerDown, {360.0f, 640.0f}});
    Frames(1);
    engine.input().Push({rk::InputEvent::Kind::PointerUp, {360.0f, 640.0f}});
  }

  /// The next race: a fresh load of the race scene, as the continue control does.
  void NextRace() {
    engine.LoadSceneNow("Main_Small");
    Frames(2);
    ui = TheGame().userInterfaceController.Get();
    ASSERT_NE(ui, nullptr);
  }

  // Raises the event the kart would raise, so the tutorial opens inside this call without a
  // flight.
  void Glide() { TheGame().cartManager.Get()->playerCart->OnFinishGlideStart.Raise(0.0f); }

  UserInterfaceController* ui = nullptr;
};

TEST_F(FlowTest, TheStartControlStartsTheRaceOnceWithTheControlsHintForTheDelay) {
  EXPECT_TRUE(Shown(ui->preRace().preGame));
  EXPECT_TRUE(ui->StartControlShowing());
  const int delay = TheGame().gameState.Get()->preGameDelay;
  EXPECT_EQ(ui->hud().countdownDuration, delay + 1);
  StartTheRace();
  EXPECT_FALSE(Shown(ui->preRace().preGame));
  EXPECT_FALSE(ui->StartControlShowing());
  EXPECT_TRUE(Shown(ui->popups().controlsTutorial));
  // A delay of 3 checks the hint after 170 frames, still up, and after 182, gone: just either side
  // of 180.
  Frames(delay * 60 - 10);
  EXPECT_TRUE(Shown(ui->popups().controlsTutorial));
  Frames(12);
  EXPECT_FALSE(Shown(ui->popups().controlsTutorial));
}

TEST_F(FlowTest, PostGameChangesNothingAndEachEndGameSchedulesItsOwnResults) {
  StartTheRace();
  ASSERT_TRUE(Shown(ui->hud().inGame));
  GameState::SetGameState(TheGame(), EGameState::PostGame);
  // Four seconds outlast both result delays, so a timer wrongly started by PostGame would show.
  Frames(240);
  EXPECT_TRUE(Shown(ui->hud().inGame));
  EXPECT_FALSE(Shown(ui->results().postGame));

  // Lost: the results open after one second.
  GameState::SetGameState(TheGame(), EGameState::EndGame);
  // Checks at 55 and 65 frames bracket the one-second delay; the won race below uses 170 and 190
  // around 180.
  Frames(55);
  EXPECT_FALSE(Shown(ui->results().postGame));
  Frames(10);
  EXPECT_TRUE(Shown(ui->results().postGame));
  EXPECT_FALSE(Shown(ui->hud().inGame));

  // Revived, then won: back in the race, and the second end opens the results after three seconds.
  GameState::SetGameState(TheGame(), EGameState::InGame);
  // Screens follow the state inside SetGameState, so no frame is needed before this check.
  EXPECT_TRUE(Shown(ui->hud().inGame));
  EXPECT_FALSE(Shown(ui->results().postGame));
  // Set before the end state, so that the win is known when the results are scheduled.
  TheGame().gameState.Get()->postGameSuccess = true;
  GameState::SetGameState(TheGame(), EGameState::EndGame);
  Frames(170);
  EXPECT_FALSE(Shown(ui->results().postGame));
  Frames(20);
  EXPECT_TRUE(Shown(ui->results().postGame));
}

TEST_F(FlowTest, ASecondControllerLeavesTheInstanceAloneButFollowsTheRace) {
  // Added while the first controller already holds the instance; the frame lets it start and build
  // its own screens.
  UserInterfaceController& second = engine.CreateObject("Second").AddComponent<UserInterfaceController>();
  Frames(1);
  EXPECT_EQ(TheGame().userInterfaceController.Get(), ui);
  ASSERT_TRUE(Shown(second.preRace().preGame));
  StartTheRace();
  EXPECT_FALSE(Shown(ui->preRace().preGame));
  EXPECT_FALSE(Shown(second.preRace().preGame));
}

TEST_F(FlowTest, HapticsOnPlaysOneMediumImpactOffPlaysNoneAndEachIsSavedAtOnce) {
  Press("settingsButton");
  ASSERT_TRUE(Shown(ui->preRace().settingsContent));
  const auto impacts = [&] { return engine.haptics().Count(rk::HapticKind::MediumImpact); };
  const int before = impacts();
  Press("hapticsToggle");  // on -> off
  EXPECT_FALSE(TheGame().gameState.Get()->hapticsEnabled);
  // Off is saved as -1, not 0, and a store that is not dirty has nothing left to write out.
  EXPECT_EQ(prefs().GetInt("haptics"), -1);
  EXPECT_FALSE(prefs().dirty());
  EXPECT_EQ(impacts(), before);
  EXPECT_FALSE(ui->preRace().hapticsOn->enabled());
  EXPECT_TRUE(ui->preRace().hapticsOff->enabled());
  EXPECT_TRUE(ui->preRace().hapticsOn->gameObject().activeSelf());
  Press("hapticsToggle");  // off -> on
  EXPECT_EQ(prefs().GetInt("haptics"), 1);
  EXPECT_EQ(impacts(), before + 1);
  EXPECT_TRUE(ui->preRace().hapticsOn->enabled());
  Press("settingsButton");
  EXPECT_FALSE(Shown(ui->preRace().settingsContent));
}

TEST_F(FlowTest, SoundOffMutesAtOnceAndAgainAtTheNextRace) {
  ui->preRace().ToggleSound();
  EXPECT_FLOAT_EQ(rk::AudioListener::volume(), 0.0f);
  EXPECT_EQ(prefs().GetInt("sound"), -1);
  EXPECT_FALSE(prefs().dirty());
  EXPECT_TRUE(ui->preRace().soundOff->enabled());
  EXPECT_FALSE(ui->preRace().soundOn->enabled());
  // Turned up by hand, so the mute after the reload can only come from the saved setting.
  rk::AudioListener::SetVolume(1.0f);
  NextRace();  // the next race's set-up reads the saved setting
  EXPECT_FLOAT_EQ(rk::AudioListener::volume(), 0.0f);
  EXPECT_FALSE(ui->preRace().soundOn->enabled());
  ui->preRace().ToggleSound();
  EXPECT_FLOAT_EQ(rk::AudioListener::volume(), 1.0f);
}

/// The advert overlay's stand-in: keeps the consent screen open until the test closes it.
struct HeldConsentScreen : rk::AdPresenter {
  // Adverts finish at once; only the consent screen waits, its callback kept in close until a test
  // calls it.
  void ShowInterstitial(std::function<void()> closed) override { closed(); }
  void ShowRewardedVideo(std::function<void(bool)> finished) override { finished(true); }
  void SetBannerVisible(bool) override {}
  void ShowConsentSettings(std::function<void()> closed) override { close = std::move(closed); }
  std::function<void()> close;
};

TEST_F(FlowTest, ThePrivacyControlHidesTheCrossPromotionUntilTheConsentScreenCloses) {
  HeldConsentScreen screen;
  sdk->SetPresenter(&screen);
  sdk->ShowCrossPromo();
  Press("settingsButton");
  Press("privacyButton");
  EXPECT_EQ(sdk->consentSettingsShows(), 1);
  EXPECT_FALSE(sdk->crossPromoVisible());
  ASSERT_TRUE(screen.close);
  screen.close();
  EXPECT_TRUE(sdk->crossPromoVisible());
  // Cleared because the screen is local to this test and is destroyed when it returns.
  sdk->SetPresenter(nullptr);
}

TEST_F(FlowTest, TheSettingsPanelAndTheConsentScreenCoverTheRaceAndTheSettingsCloseFromTheirControlOrTheShade) {
  struct CoveringConsentScreen : HeldConsentScreen {
    // Holding the callback means the screen is up, so emptying close is what takes it down.
    [[nodiscard]] bool covering() const override { return static_cast<bool>(close); }
  } screen;
  sdk->SetPresenter(&screen);
  const rk::UiLayout& pre = ui->preGameScreen();
  EXPECT_FALSE(ui->RaceCovered());
  for (const char* closer : {"settingsClose", "settingsShade"}) {
    Press("settingsButton");
    EXPECT_TRUE(ui->preRace().settingsVisible());
    EXPECT_TRUE(ui->RaceCovered());
    EXPECT_TRUE(pre.Rect("settingsShade").gameObject().activeSelf()) << "the shop is shaded behind the panel";
    Press(closer);
    EXPECT_FALSE(ui->preRace().settingsVisible()) << closer;
    EXPECT_FALSE(pre.Rect("settingsShade").gameObject().activeSelf()) << closer;
    EXPECT_FALSE(ui->RaceCovered()) << closer;
  }
  Press("settingsButton");
  Press("privacyButton");
  Press("settingsClose");
  EXPECT_TRUE(ui->RaceCovered()) << "the consent screen is still up";
  // exchange empties close before the callback runs, so covering() is already false by then; a
  // plain call would leave the screen covering the race.
  std::exchange(screen.close, nullptr)();
  EXPECT_FALSE(ui->RaceCovered());
  sdk->SetPresenter(nullptr);
}

TEST_F(FlowTest, TheNameIsStoredCleanAndCheckedAgainWhenRestored) {
  // The limit counts characters, not bytes: thirty two-byte characters keep 24 of them, 48 bytes.
  // Trimming comes again after the cut, so 23 letters and " yz" are cut to 24 with a trailing
  // space and end as 23.
  struct Row {
    std::string typed, stored;
  } rows[] = {
      {"  Ana  ", "Ana"},
      {"<color=red>Bob</color>", "Bob"},
      {"a\tb\nc\x7f", "abc"},
      {"Zo\xC3", "Zo"},                              // a character cut after its first byte
      {"\xE2\x82", ""},                              // nothing but a cut character
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},                  // whole: kept
      {std::string(30, 'x'), std::string(24, 'x')},
      {std::string(23, 'x') + " yz", std::string(23, 'x')},  // cut at 24, then trimmed
      {[] { std::string s; for (int i = 0; i < 30; ++i) s += "\xC3\xA9"; return s; }(),
       [] { std::string s; for (int i = 0; i < 24; ++i) s += "\xC3\xA9"; return s; }()},
      {"a < b", "a < b"},                            // a "<" that never closes is no tag
      {"   ", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(PreRaceController::CleanPlayerName(r.typed), r.stored) << r.typed;

  // Typing stores the clean name at once; the restored name is cleaned again at the next race.
  ui->preRace().nameInput->SetText("  <b>Mia</b> ");
  EXPECT_EQ(prefs().GetString("playerName"), "Mia");
  EXPECT_FALSE(prefs().dirty());
  // Written past the input field, so it is stored unclean. Restoring drops the spaces, the tag and
  // the cut byte, leaving "Lu".
  prefs().SetString("playerName", "  <i>Lu\xC3");
  NextRace();
  EXPECT_EQ(ui->preRace().nameInput->text(), "Lu");
}

TEST_F(FlowTest, TheBKeyClearsTheSaveExceptWhileTheNameIsBeingTyped) {
  DevKeys::enabled = true;
  prefs().SetInt("level", 3);
  TheGame().coins = 40.0f;
  ui->preRace().nameInput->ActivateInputField();
  engine.input().Push({rk::InputEvent::Kind::KeyDown, {}, rk::Key::B});
  Frames(1);
  EXPECT_TRUE(prefs().HasKey("level"));
  ui->preRace().nameInput->DeactivateInputField();
  // The key is released first so that the next key-down is a new press.
  engine.input().Push({rk::InputEvent::Kind::KeyUp, {}, rk::Key::B});
  Frames(1);
  engine.input().Push({rk::InputEvent::Kind::KeyDown, {}, rk::Key::B});
  Frames(1);
  EXPECT_FALSE(prefs().HasKey("level"));
  EXPECT_FLOAT_EQ(TheGame().coins, 40.0f);  // what is loaded stays until written again
}

TEST_F(FlowTest, TheKillTutorialPanelSlowsTimeUntilATapOnItClosesIt) {
  StartTheRace();
  ui->CheckKillTutorial();
  ASSERT_TRUE(Shown(ui->popups().tutorialKillPanel));
  Frames(30);
  EXPECT_FLOAT_EQ(engine.time().timeScale, ui->popups().tutorialGlidingTimeScale);
  Tap(ui->popups().tutorialKillPanel->gameObject());
  EXPECT_FALSE(Shown(ui->popups().tutorialKillPanel));
  EXPECT_FALSE(ui->popups().tutorialKillVisible);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 1.0f / 60.0f);
  // The saved -1 marks the tutorial as seen, as it does for the gliding one.
  EXPECT_EQ(prefs().GetInt("tutorialKill"), -1);
}

TEST_F(FlowTest, TheGlidingTutorialRestoresTheTimeScaleItFoundAndClosesTheFrameAfterAPress) {
  struct Row {
    float found;
    bool pressOnOpeningFrame;
    bool heldFromBefore = false;  // the finger went down frames before the panel opened
  } rows[] = {{1.0f, false}, {0.5f, false}, {0.5f, true}, {1.0f, false, true}};
  for (const Row& r : rows) {
    // A dismissed tutorial stays away while its key is saved, so each row clears it to open the
    // panel again.
    prefs().DeleteKey("tutorialGlider");
    engine.time().timeScale = r.found;
    if (r.heldFromBefore) {
      engine.input().Push({rk::InputEvent::Kind::PointerDown, {360.0f, 640.0f}});
      Frames(10);
      ASSERT_TRUE(engine.input().GetMouseButton());
      Glide();
      EXPECT_TRUE(Shown(ui->popups().tutorialGlidingPanel));
      Frames(1);
      EXPECT_FALSE(Shown(ui->popups().tutorialGlidingPanel)) << "a finger still down counts as the press";
      engine.input().Push({rk::InputEvent::Kind::PointerUp, {360.0f, 640.0f}});
      Frames(1);
    } else if (r.pressOnOpeningFrame) {
      PressDown();  // the press is this frame's when the glide starts
      // The panel opens in the frame of the press, which must not close it at once; the next frame
      // does.
      Glide();
      EXPECT_TRUE(Shown(ui->popups().tutorialGlidingPanel));
      Frames(1);
      EXPECT_FALSE(Shown(ui->popups().tutorialGlidingPanel)) << "closes on the frame after the press";
    } else {
      Glide();
      ASSERT_TRUE(Shown(ui->popups().tutorialGlidingPanel));
      Frames(20);
      EXPECT_TRUE(Shown(ui->popups().tutorialGlidingPanel));
      EXPECT_FLOAT_EQ(engine.time().timeScale, ui->popups().tutorialGlidingTimeScale);
      // The physics step shrinks with the time scale: a scale of 0.1 gives 0.1 / 60.
      EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, ui->popups().tutorialGlidingTimeScale / 60.0f);
      PressDown();
      EXPECT_TRUE(Shown(ui->popups().tutorialGlidingPanel));
      Frames(1);
      EXPECT_FALSE(Shown(ui->popups().tutorialGlidingPanel));
    }
    // The scale goes back to what the panel found, 0.5 in two rows, while the physics step returns
    // to 1/60 whatever that was.
    EXPECT_FLOAT_EQ(engine.time().timeScale, r.found);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 1.0f / 60.0f);
    EXPECT_EQ(prefs().GetInt("tutorialGlider"), -1);
    // Passes also when there is no coin panel, since Shown is false for an unset one.
    EXPECT_TRUE(Shown(ui->hud().flyingCoinPanel) || !ui->hud().flyingCoinPanel);
  }
  // Dismissed once: never again while the key stays.
  engine.time().timeScale = 1.0f;
  Glide();
  Frames(1);
  EXPECT_FALSE(Shown(ui->popups().tutorialGlidingPanel));
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
}

TEST_F(FlowTest, AReloadInTheMiddleOfATutorialStartsTheNextRaceAtNormalSpeed) {
  StartTheRace();
  Glide();
  // Slow motion is confirmed first; without it the checks after the reload would prove nothing.
  ASSERT_FLOAT_EQ(engine.time().timeScale, ui->popups().tutorialGlidingTimeScale);
  NextRace();
  // No tap closed the panel, so normal speed must come from the reload alone.
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 1.0f / 60.0f);
}

}  // namespace
}  // namespace game::test
