/*
 * Checks an engine overlay that shows adverts, a banner and a privacy screen, first by direct
 * calls and then through a local SDK that has the overlay as its presenter. Tests ask for a panel,
 * let frames pass or tap a control, then look at how often its callback ran. Panels share one
 * queue, so a later request waits until the one in front closes. Expected times follow from the
 * fixture's countdowns at 60 frames a second.
 */
#include <vector>

#include "UiFixture.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/AdOverlay.h"

namespace rk::test {
namespace {

struct AdOverlayTest : UiFixture {
  // The first two values are the interstitial and rewarded countdowns in seconds (120 and 180
  // frames), the third the banner height in reference units.
  AdOverlay& overlay = engine.AddSystem<AdOverlay>(AdOverlaySettings{2.0f, 3.0f, 150.0f, 1000});

  /// Centre of the close control, in pixels.
  Vec2 ClosePoint() { return CentreOf(*overlay.closeButton()); }
  // Averages opposite corners, so (10, 20) and (30, 60) give (20, 40). Layout runs first so that
  // the corners match the panel as it is now.
  Vec2 CentreOf(const Button& button) {
    Layout();
    const auto c = button.gameObject().GetComponent<RectTransform>()->worldCorners();
    return Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
  }
};

TEST_F(AdOverlayTest, InterstitialClosesOnceByItsControlOrByItsCountdown) {
  int closed = 0;
  overlay.ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::Interstitial);
  Tap(ClosePoint());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::None);
  Tap(ClosePoint());  // the control is gone with the panel
  Frames(200);
  EXPECT_EQ(closed, 1);

  overlay.ShowInterstitial([&] { ++closed; });
  engine.time().timeScale = 0.0f;  // a paused game does not hold the countdown
  // 119 frames are 1.98 s, just short of the 2 s countdown; two more make 2.02 s.
  Frames(119);
  EXPECT_EQ(closed, 1);
  Frames(2);
  EXPECT_EQ(closed, 2);
  overlay.Close();
  Frames(200);
  EXPECT_EQ(closed, 2);
}

TEST_F(AdOverlayTest, RewardedVideoPaysWhenItRunsOutAndDeclinesWhenClosed) {
  std::vector<bool> results;
  overlay.ShowRewardedVideo([&](bool watched) { results.push_back(watched); });
  Frames(90);
  EXPECT_TRUE(results.empty());
  // 90 frames use 1.5 of the 3 seconds. The next 100 make 190, past the 180 at which the video
  // pays.
  EXPECT_NEAR(overlay.secondsLeft(), 1.5f, 0.02f);
  Frames(100);
  EXPECT_EQ(results, std::vector<bool>{true});

  overlay.ShowRewardedVideo([&](bool watched) { results.push_back(watched); });
  Frames(30);
  Tap(ClosePoint());
  // 300 frames outlast the whole countdown, so a leftover timer would add a second result here.
  Frames(300);
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(AdOverlayTest, AdvertsAskedForDuringAnotherWaitTheirTurn) {
  std::vector<int> order;
  // The first callback queues request 3 while request 2 is already waiting, so the first Close
  // runs 1 and brings up the video, and the next two run 2 and 3. The fourth finds nothing left
  // and must add nothing.
  overlay.ShowInterstitial([&] {
    order.push_back(1);
    overlay.ShowInterstitial([&] { order.push_back(3); });  // asked from inside a callback
  });
  overlay.ShowRewardedVideo([&](bool) { order.push_back(2); });
  overlay.Close();
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::RewardedVideo);
  overlay.Close();
  overlay.Close();
  overlay.Close();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(AdOverlayTest, ThroughTheLocalSdkEachCallbackRunsOnce) {
  auto sdk = std::make_unique<LocalPublisherSdk>(engine, LocalPublisherSdk::Options{});
  LocalPublisherSdk& local = *sdk;
  local.SetPresenter(&overlay);
  engine.SetSdk(std::move(sdk));
  int closed = 0;
  std::vector<bool> results;
  engine.sdk().ShowInterstitial([&] { ++closed; }, true, "test");
  engine.sdk().ShowRewardedVideo([&](bool w) { results.push_back(w); });
  // 10 s is enough for both countdowns one after the other, 2 + 3 = 5 s.
  Frames(600);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(results, std::vector<bool>{true});

  engine.sdk().ShowBanner();
  EXPECT_TRUE(overlay.bannerVisible());
  Transform* bannerTransform = overlay.root()->transform().Find("Banner");
  ASSERT_NE(bannerTransform, nullptr);
  GameObject* banner = &bannerTransform->gameObject();
  EXPECT_TRUE(banner->activeSelf());
  Layout();
  const auto c = banner->GetComponent<RectTransform>()->worldCorners();
  EXPECT_NEAR(c[0].y, 0.0f, 1e-3f);
  EXPECT_NEAR(c[2].y, 100.0f, 1e-3f);  // 150 reference units on a 720-wide screen
  EXPECT_NEAR(c[2].x - c[0].x, 720.0f, 1e-3f);
  engine.sdk().HideBanner();
  EXPECT_FALSE(banner->activeSelf());
}

TEST_F(AdOverlayTest, ThePrivacyScreensTwoSwitchesChangeTheSdksChoicesAndCoverTheGame) {
  auto sdk = std::make_unique<LocalPublisherSdk>(engine, LocalPublisherSdk::Options{});
  // The presenter has to be set before the move, which leaves sdk null.
  sdk->SetPresenter(&overlay);
  engine.SetSdk(std::move(sdk));
  EXPECT_FALSE(engine.sdk().overlayShowing());
  engine.sdk().ShowConsentSettings();
  EXPECT_TRUE(engine.sdk().overlayShowing());
  Tap(CentreOf(*overlay.personalisedAdsButton()));
  EXPECT_EQ(engine.sdk().consent(), (ConsentChoices{true, true}));
  Tap(CentreOf(*overlay.analyticsButton()));
  EXPECT_EQ(engine.sdk().consent(), (ConsentChoices{true, false}));
  Tap(ClosePoint());
  EXPECT_FALSE(engine.sdk().overlayShowing());
  // The switches belong to the privacy screen alone: an advert shows none.
  engine.sdk().ShowInterstitial([] {}, true, "test");
  EXPECT_FALSE(overlay.personalisedAdsButton()->gameObject().activeInHierarchy());
  // The tap lands where the hidden switch would be; if it still took taps, the first choice would
  // change.
  Tap(CentreOf(*overlay.personalisedAdsButton()));
  EXPECT_EQ(engine.sdk().consent(), (ConsentChoices{true, false}));
}

TEST_F(AdOverlayTest, ThePrivacyScreenStaysUntilClosedAndThenTellsItsOpenerOnce) {
  auto sdk = std::make_unique<LocalPublisherSdk>(engine, LocalPublisherSdk::Options{});
  sdk->SetPresenter(&overlay);
  engine.SetSdk(std::move(sdk));
  int closed = 0;
  engine.sdk().ShowConsentSettings([&] { ++closed; });
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::ConsentSettings);
  Frames(600);  // no countdown closes it
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::ConsentSettings);
  Tap(ClosePoint());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::None);
  Tap(ClosePoint());
  EXPECT_EQ(closed, 1);

  // An interstitial asked for meanwhile waits behind it and keeps its own countdown.
  engine.sdk().ShowConsentSettings([&] { ++closed; });
  int adClosed = 0;
  engine.sdk().ShowInterstitial([&] { ++adClosed; }, true, "test");
  // 5 s is well over the interstitial's 2 s, so this fails if its countdown runs while it waits.
  Frames(300);
  EXPECT_EQ(adClosed, 0);
  overlay.Close();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(overlay.showing(), AdOverlay::Showing::Interstitial);
  Frames(200);
  EXPECT_EQ(adClosed, 1);
}

TEST_F(AdOverlayTest, TheOverlaySurvivesASceneLoadWhileShowing) {
  engine.RegisterScene("race", [](Engine&) {});
  std::vector<bool> results;
  overlay.ShowRewardedVideo([&](bool w) { results.push_back(w); });
  // The new scene creates nothing, so the video can pay only if the overlay outlives the load.
  engine.LoadSceneNow("race");
  Frames(200);
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST(AdOverlaySettings, ReadsAuthoredValuesAndRejectsBadOnes) {
  DataFile ok = DataFile::Parse(R"({"interstitialSeconds": 4, "rewardedSeconds": 12.5})", "ads.json");
  const AdOverlaySettings s = AdOverlaySettings::FromData(ok.root());
  EXPECT_FLOAT_EQ(s.interstitialSeconds, 4.0f);
  EXPECT_FLOAT_EQ(s.rewardedSeconds, 12.5f);
  EXPECT_FLOAT_EQ(s.bannerHeight, AdOverlaySettings{}.bannerHeight);
  DataFile bad = DataFile::Parse(R"({"rewardedSeconds": -1})", "ads.json");
  try {
    (void)AdOverlaySettings::FromData(bad.root());
    // Reached when nothing was thrown. The error must name both file and field, so that an author
    // can find the bad value.
    FAIL() << "accepted a negative countdown";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("ads.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("rewardedSeconds"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rk::test
