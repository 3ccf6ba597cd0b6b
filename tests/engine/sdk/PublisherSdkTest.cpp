#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/sdk/PublisherSdk.h"
#include "tests/TempFolder.h"
#include <nlohmann/json.hpp>

namespace rk::test {
namespace {

namespace fs = std::filesystem;

class SdkTest : public TempFolder {
 protected:
  LocalPublisherSdk Make(std::optional<std::string> cohort, AdsMode ads = AdsMode::Always, bool keepFiles = true) {
    return LocalPublisherSdk(engine, {std::move(cohort), ads, keepFiles ? dir : fs::path{}});
  }
  void Frames(LocalPublisherSdk& sdk, int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0f / 60.0f);
      sdk.Tick();
    }
  }
  /// Lets real seconds pass, in quarter-second frames.
  void Wait(LocalPublisherSdk& sdk, int seconds) {
    for (int i = 0; i < seconds * 4; ++i) {
      engine.Frame(0.25f);
      sdk.Tick();
    }
  }

  Engine engine;
};

TEST_F(SdkTest, StartsOnALaterFrameAndLateSubscribersStillHearOfIt) {
  LocalPublisherSdk sdk = Make(std::nullopt);
  int early = 0, late = 0, loaded = 0;
  sdk.WhenStarted([&] { ++early; });
  sdk.OnRewardedVideoLoaded.Add([&](bool available) { loaded += available ? 1 : 100; });
  sdk.Tick();  // still the frame it was made in
  EXPECT_FALSE(sdk.started());
  Frames(sdk, 1);
  EXPECT_TRUE(sdk.started());
  EXPECT_EQ(early, 1);
  EXPECT_EQ(loaded, 1);  // a video is ready once the SDK has started
  sdk.WhenStarted([&] { ++late; });
  EXPECT_EQ(late, 0);  // never during the call
  Frames(sdk, 3);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(early, 1);
}

TEST_F(SdkTest, TheCohortGivenOnFirstStartIsKeptForLaterRuns) {
  EXPECT_EQ(Make("NewEnemyCount").cohort(), "NewEnemyCount");
  EXPECT_EQ(Make(std::nullopt).cohort(), "NewEnemyCount");
  EXPECT_EQ(Make("AlteredMapOrder").cohort(), "AlteredMapOrder");
  EXPECT_EQ(Make(std::nullopt).cohort(), "AlteredMapOrder");
  EXPECT_EQ(Make(std::nullopt, AdsMode::Always, false).cohort(), "");  // no data folder, no cohort
}

// sdk.json follows the save's rules: a bad file is kept aside and the cohort starts empty; a file
// that is there but cannot be read is never rewritten.
TEST_F(SdkTest, ABadSettingsFileIsKeptAsideAndAnUnreadableOneLeftAlone) {
  const fs::path settings = dir / "sdk.json";
  const struct {
    const char* text;
  } bad[] = {{R"({"cohort": 5})"}, {"{\"cohort\": \"a\\u0007b\"}"}, {"not json"}};
  for (const auto& row : bad) {
    SCOPED_TRACE(row.text);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(settings) << row.text;
    LocalPublisherSdk sdk = Make(std::nullopt);
    EXPECT_EQ(sdk.cohort(), "");
    EXPECT_FALSE(sdk.readError().has_value());
    std::ifstream kept(dir / "sdk.json.corrupt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), row.text);
    EXPECT_EQ(Make(std::nullopt).cohort(), "");  // the rewritten file reads back cleanly
    EXPECT_FALSE(fs::exists(dir / "sdk.json.corrupt.1"));
  }

  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);  // would block an ordinary read forever
  LocalPublisherSdk sdk = Make("NewEnemyCount");
  EXPECT_TRUE(sdk.readError().has_value());
  EXPECT_TRUE(fs::is_fifo(settings));
  EXPECT_FALSE(fs::exists(dir / "sdk.json.tmp"));
}

TEST_F(SdkTest, ACohortThatIsNotUtf8NeverBreaksTheSettingsFile) {
  LocalPublisherSdk sdk = Make(std::string("bad\xff"));
  EXPECT_FALSE(fs::exists(dir / "sdk.json.tmp"));
  std::ifstream in(dir / "sdk.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(nlohmann::json::parse(text.str(), nullptr, false).is_discarded()) << text.str();
}

// The privacy choices live in sdk.json beside the cohort: the defaults until the player
// chooses, then what they chose, read back at the next start and acted on by the stand-in.
TEST_F(SdkTest, ConsentChoicesAreSavedReadBackAndDecideWhatIsRecorded) {
  {
    LocalPublisherSdk sdk = Make("NewEnemyCount");
    EXPECT_EQ(sdk.consent(), (ConsentChoices{false, true}));
    sdk.SetConsent({true, false});
    sdk.SendGameStarted("1");
    sdk.ShowInterstitial([] {}, true, "");
    ASSERT_EQ(sdk.events().size(), 1u) << "no game event without analytics consent";
    EXPECT_EQ(nlohmann::json::parse(sdk.events()[0])["personalised"], true);
  }
  LocalPublisherSdk again = Make(std::nullopt);
  EXPECT_EQ(again.cohort(), "NewEnemyCount");
  EXPECT_EQ(again.consent(), (ConsentChoices{true, false}));
  again.SetConsent({false, true});
  again.SendGameStarted("2");
  ASSERT_EQ(again.events().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(again.events()[0])["event"], "game_started");
  EXPECT_EQ(Make(std::nullopt).consent(), (ConsentChoices{false, true}));
}

TEST_F(SdkTest, ABadConsentIsKeptAsideAndTheCohortKept) {
  fs::create_directories(dir);
  for (const char* bad : {R"({"cohort": "NewEnemyCount", "consent": {"analytics": 1}})",
                          R"({"cohort": "NewEnemyCount", "consent": {"tracking": true}})",
                          R"({"cohort": "NewEnemyCount", "consent": []})"}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "sdk.json") << bad;
    LocalPublisherSdk sdk = Make(std::nullopt);
    EXPECT_EQ(sdk.consent(), ConsentChoices{}) << bad;
    EXPECT_EQ(sdk.cohort(), "NewEnemyCount") << bad;
    EXPECT_TRUE(fs::exists(dir / "sdk.json.corrupt")) << bad;
    EXPECT_EQ(Make(std::nullopt).cohort(), "NewEnemyCount") << "the good part is written back: " << bad;
  }
}

TEST_F(SdkTest, InterstitialConditionsDecideButTheCallbackAlwaysRunsOnce) {
  LocalPublisherSdk sdk = Make(std::nullopt);
  sdk.SetInterstitialConditions({30.0f, 60.0f, 3, 30.0f});
  int calls = 0;
  auto show = [&] { sdk.ShowInterstitial([&] { ++calls; }, false, ""); };
  show();  // before the first 30 s
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sdk.interstitialsShown(), 0);
  Wait(sdk, 31);
  show();
  EXPECT_EQ(sdk.interstitialsShown(), 1);
  Wait(sdk, 10);
  show();  // 10 s after the last one
  EXPECT_EQ(sdk.interstitialsShown(), 1);
  for (int race = 0; race < 3; ++race) sdk.SendGameStarted("0");
  show();  // three races since: due even though 60 s have not passed
  EXPECT_EQ(sdk.interstitialsShown(), 2);
  Wait(sdk, 61);
  sdk.ShowRewardedVideo([](bool) {});
  show();  // right after a rewarded video
  EXPECT_EQ(sdk.interstitialsShown(), 2);
  EXPECT_EQ(calls, 5);
}

TEST_F(SdkTest, RewardedVideosFollowTheAdsSetting) {
  struct Row {
    AdsMode mode;
    bool available;
    bool watched;
  };
  for (const Row& r : {Row{AdsMode::Always, true, true}, Row{AdsMode::Never, false, false}, Row{AdsMode::Decline, true, false}}) {
    LocalPublisherSdk sdk = Make(std::nullopt, r.mode, false);
    EXPECT_EQ(sdk.IsRewardedVideoAvailable(), r.available);
    int calls = 0;
    bool result = !r.watched;
    sdk.ShowRewardedVideo([&](bool watched) {
      ++calls;
      result = watched;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, r.watched);
  }
}

// Stands in for the on-screen overlay: holds the callbacks and finishes them when told.
class HeldPresenter : public AdPresenter {
 public:
  std::function<void()> interstitial;
  std::function<void(bool)> rewarded;
  void ShowInterstitial(std::function<void()> closed) override { interstitial = std::move(closed); }
  void ShowRewardedVideo(std::function<void(bool)> finished) override { rewarded = std::move(finished); }
  void SetBannerVisible(bool) override {}
};

TEST_F(SdkTest, WithAnOverlayTheCallbacksWaitForItAndRunOnce) {
  for (AdsMode mode : {AdsMode::Always, AdsMode::Decline}) {
    LocalPublisherSdk sdk = Make(std::nullopt, mode, false);
    HeldPresenter overlay;
    sdk.SetPresenter(&overlay);
    int closed = 0, finished = 0;
    bool watched = false;
    sdk.ShowInterstitial([&] { ++closed; }, false, "");
    sdk.ShowRewardedVideo([&](bool w) {
      ++finished;
      watched = w;
    });
    EXPECT_EQ(closed + finished, 0);
    overlay.interstitial();
    overlay.interstitial();  // a second close changes nothing
    overlay.rewarded(true);
    overlay.rewarded(true);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(watched, mode == AdsMode::Always);  // declined videos are closed before their end
  }
}

TEST_F(SdkTest, ThePrivacyScreenTellsItsOpenerOnceItIsClosed) {
  LocalPublisherSdk sdk = Make(std::nullopt, AdsMode::Never, false);
  int closed = 0;
  sdk.ShowConsentSettings([&] { ++closed; });  // nothing on screen: closed at once
  EXPECT_EQ(closed, 1);
  sdk.ShowConsentSettings();  // no callback is fine
  EXPECT_EQ(sdk.consentSettingsShows(), 2);

  HeldPresenter overlay;  // without a screen of its own the presenter closes it at once too
  sdk.SetPresenter(&overlay);
  sdk.ShowConsentSettings([&] { ++closed; });
  EXPECT_EQ(closed, 2);
}

TEST_F(SdkTest, GameEventsAreAppendedAsJsonLines) {
  {
    LocalPublisherSdk sdk = Make(std::nullopt);
    sdk.SendGameStarted("0");
    sdk.SendGameFinished(true, 2.0f, "1", {});
  }
  LocalPublisherSdk again = Make(std::nullopt);
  again.SendGameStarted("1");
  std::ifstream in(dir / "analytics.jsonl");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"event\":\"game_started\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"complete\":true"), std::string::npos);
  EXPECT_NE(lines[1].find("\"score\":2.0"), std::string::npos);
  EXPECT_NE(lines[2].find("\"level\":\"1\""), std::string::npos);
}

}  // namespace
}  // namespace rk::test
