#pragma once
/// The publisher SDK: adverts, the experiment cohort and analytics events.
///
/// PublisherSdk is the interface the game calls; LocalPublisherSdk is the desktop stand-in
/// that really behaves (start-up delay, display conditions, callbacks exactly once, an
/// analytics log) without any network.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"

namespace rk {

class Engine;

/// When the SDK may show an interstitial. Zeros mean no limit.
struct InterstitialConditions {
  float delayBeforeFirst = 0.0f;      ///< seconds from start-up to the first interstitial
  float delayBetween = 0.0f;          ///< seconds between two interstitials
  int racesBetween = 0;               ///< races (game-started events) between two, at most
  float delayAfterRewarded = 0.0f;    ///< seconds between a rewarded video and an interstitial
};

enum class AdsMode {
  Always,   ///< adverts show; rewarded videos are watched to the end
  Never,    ///< no advert shows; rewarded videos are unavailable
  Decline,  ///< adverts show; rewarded videos are closed before the end
};

/// What the player allowed on the privacy settings screen. Until they choose: no personalised
/// adverts; analytics on (the game's events stay in a log on this device).
struct ConsentChoices {
  bool personalisedAds = false;  ///< adverts may be chosen from what the player does
  bool analytics = true;         ///< game-started and game-finished events are recorded
  bool operator==(const ConsentChoices&) const = default;
};

/// Shows the advert overlays on screen. Without one, adverts resolve at once.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void ShowInterstitial(std::function<void()> closed) = 0;
  virtual void ShowRewardedVideo(std::function<void(bool watchedToEnd)> finished) = 0;
  virtual void SetBannerVisible(bool visible) = 0;
  /// The privacy settings screen; `closed` runs once when the player closes it. A presenter
  /// without one closes it at once.
  virtual void ShowConsentSettings(std::function<void()> closed) {
    if (closed) closed();
  }
  /// An advert, a video or the privacy screen is on screen now.
  [[nodiscard]] virtual bool covering() const { return false; }
};

class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;

  /// Calls the handler once the SDK has started: on a later frame, or on the next frame when
  /// it has already started.
  virtual void WhenStarted(std::function<void()> handler) = 0;
  [[nodiscard]] virtual bool started() const = 0;
  /// The player's experiment cohort name; empty for none.
  [[nodiscard]] virtual std::string cohort() const = 0;

  virtual void SetInterstitialConditions(const InterstitialConditions& c) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  /// Calls onComplete exactly once, whether or not an interstitial was shown.
  virtual void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions = false,
                                const std::string& type = "") = 0;
  [[nodiscard]] virtual bool IsRewardedVideoAvailable() const = 0;
  /// Calls onResult exactly once: true when the video was watched to the end.
  virtual void ShowRewardedVideo(std::function<void(bool)> onResult) = 0;
  /// Raised with the new availability when a rewarded video loads or runs out.
  CallbackList<bool> OnRewardedVideoLoaded;

  virtual void ShowCrossPromo() = 0;
  virtual void HideCrossPromo() = 0;
  virtual void ShowConsentBanner() = 0;
  /// Opens the privacy settings screen; `onClosed` runs exactly once when it is closed (at once
  /// when nothing is on screen to close).
  virtual void ShowConsentSettings(std::function<void()> onClosed = {}) = 0;
  /// The player's privacy choices, as saved; the consent screen changes them.
  [[nodiscard]] virtual ConsentChoices consent() const { return {}; }
  virtual void SetConsent(const ConsentChoices&) {}

  virtual void SendGameStarted(const std::string& levelNumber) = 0;
  virtual void SendGameFinished(bool levelComplete, float score, const std::string& levelNumber,
                                const std::map<std::string, std::string>& properties = {}) = 0;

  /// An advert, a rewarded video or the privacy settings screen covers the game now.
  [[nodiscard]] virtual bool overlayShowing() const { return false; }

  /// Advances the SDK by one frame; called by the engine.
  virtual void Tick() {}
};

class LocalPublisherSdk final : public PublisherSdk {
 public:
  struct Options {
    std::optional<std::string> cohort;   ///< from --cohort; saved for later runs
    AdsMode ads = AdsMode::Always;
    std::filesystem::path dataDir;       ///< empty: keep nothing on disk
    int startDelayFrames = 1;            ///< frames until it reports its start (at least 1)
  };

  LocalPublisherSdk(Engine& engine, Options options);

  void WhenStarted(std::function<void()> handler) override;
  [[nodiscard]] bool started() const override { return started_; }
  [[nodiscard]] std::string cohort() const override { return cohort_; }
  void SetInterstitialConditions(const InterstitialConditions& c) override { conditions_ = c; }
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions, const std::string& type) override;
  [[nodiscard]] bool IsRewardedVideoAvailable() const override { return options_.ads != AdsMode::Never; }
  void ShowRewardedVideo(std::function<void(bool)> onResult) override;
  void ShowCrossPromo() override { crossPromoVisible_ = true; }
  void HideCrossPromo() override { crossPromoVisible_ = false; }
  void ShowConsentBanner() override { ++consentBannerShows_; }
  void ShowConsentSettings(std::function<void()> onClosed = {}) override;
  [[nodiscard]] ConsentChoices consent() const override { return consent_; }
  /// Keeps the choices and saves them in sdk.json with the cohort.
  void SetConsent(const ConsentChoices& choices) override;
  void SendGameStarted(const std::string& levelNumber) override;
  void SendGameFinished(bool levelComplete, float score, const std::string& levelNumber,
                        const std::map<std::string, std::string>& properties) override;
  void Tick() override;
  [[nodiscard]] bool overlayShowing() const override { return presenter_ && presenter_->covering(); }

  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  [[nodiscard]] const InterstitialConditions& conditions() const { return conditions_; }
  [[nodiscard]] bool bannerVisible() const { return bannerVisible_; }
  [[nodiscard]] bool crossPromoVisible() const { return crossPromoVisible_; }
  [[nodiscard]] int interstitialsShown() const { return interstitialsShown_; }
  [[nodiscard]] int consentBannerShows() const { return consentBannerShows_; }
  [[nodiscard]] int consentSettingsShows() const { return consentSettingsShows_; }
  [[nodiscard]] const std::vector<std::string>& events() const { return events_; }  ///< JSON lines sent
  /// Why sdk.json is there but could not be read; it is then left as it is, never rewritten.
  [[nodiscard]] const std::optional<std::string>& readError() const { return readError_; }

 private:
  [[nodiscard]] bool InterstitialAllowed() const;
  [[nodiscard]] double Now() const;
  void Log(const std::string& line);
  void Save();

  Engine& engine_;
  Options options_;
  std::string cohort_;
  ConsentChoices consent_;
  bool consentSaved_ = false;  ///< the player has chosen: sdk.json holds the choices
  bool started_ = false;
  std::uint64_t startFrame_ = 0;
  std::vector<std::function<void()>> startedHandlers_;
  std::vector<std::function<void()>> lateHandlers_;  ///< subscribed after the start; run next tick
  InterstitialConditions conditions_;
  double lastInterstitial_ = -1.0;
  double lastRewarded_ = -1.0;
  int racesSinceInterstitial_ = 0;
  int interstitialsShown_ = 0;
  int consentBannerShows_ = 0;
  int consentSettingsShows_ = 0;
  bool bannerVisible_ = false;
  bool crossPromoVisible_ = false;
  AdPresenter* presenter_ = nullptr;  ///< not owning: the renderer's overlay, when there is one
  std::vector<std::string> events_;
  std::optional<std::string> readError_;
};

}  // namespace rk
