/*
 * Runs adverts, the saved cohort and consent, and event logging locally for one engine. The
 * constructor reads sdk.json and works out the start frame; from then on Tick announces the start
 * and runs the handlers that WhenStarted queued. Interstitials and rewarded videos check the ads
 * mode, and interstitials also the display conditions; when one may show, an event is logged and
 * the callback goes to the presenter, or runs at once without one. Videos watched to the end,
 * shown interstitials and started games update the times and counts that InterstitialAllowed reads
 * next.
 */
#include "engine/sdk/PublisherSdk.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/prefs/SaveFile.h"

namespace rk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kSettingsFile = "sdk.json";
constexpr const char* kAnalyticsFile = "analytics.jsonl";
}  // namespace

LocalPublisherSdk::LocalPublisherSdk(Engine& engine, Options options) : engine_(engine), options_(std::move(options)) {
  // The cohort is assigned once: the first start writes it, later starts read it back.
  const fs::path settings = options_.dataDir.empty() ? fs::path{} : options_.dataDir / kSettingsFile;
  json saved = json::object();
  bool rewrite = false;
  if (!settings.empty()) {
    const SaveFileRead read = ReadSaveFile(settings);
    std::string keepAside;  // why the file is kept aside, when it is
    const char* startingWithout = "a saved cohort";
    if (read.status == SaveFileRead::Status::Refused) {
      // Setting this makes Save do nothing for the whole run, so the file stays untouched while
      // cohort and consent live in memory only.
      readError_ = read.error;
    } else if (read.status == SaveFileRead::Status::TooLarge) {
      keepAside = read.error;
    } else if (read.status == SaveFileRead::Status::Read) {
      saved = json::parse(read.text, nullptr, false);
      if (saved.is_discarded() || !saved.is_object()) {
        saved = json::object();
        keepAside = "not a JSON object";
      } else if (const auto c = saved.find("cohort");
                 c != saved.end() && (!c->is_string() || !HasNoControlCharacters(c->get<std::string>()))) {
        // Only the bad entry goes; valid consent in the same file is still read and written back.
        saved.erase("cohort");
        keepAside = "cohort: expected a name without control characters";
      }
      if (const auto c = saved.find("consent"); saved.is_object() && c != saved.end()) {
        const bool good = c->is_object() && std::all_of(c->begin(), c->end(), [](const json& v) { return v.is_boolean(); }) &&
                          std::all_of(c->items().begin(), c->items().end(), [](const auto& kv) {
                            return kv.key() == "personalisedAds" || kv.key() == "analytics";
                          });
        if (!good) {
          saved.erase("consent");
          if (keepAside.empty()) {
            keepAside = "consent: expected {\"personalisedAds\": true|false, \"analytics\": true|false}";
            startingWithout = "saved privacy choices";
          }
        }
      }
    }
    if (!keepAside.empty()) {
      std::string error;
      const auto aside = KeepAside(settings, /*move=*/true, error);
      std::fprintf(stderr, "ramkart: %s is unreadable (%s); %s%s and starting without %s\n", settings.c_str(),
                   keepAside.c_str(), aside ? "kept it as " : "could not move it aside: ",
                   aside ? aside->c_str() : error.c_str(), startingWithout);
      rewrite = true;  // what was good in it (the cohort) is written back
    }
  }
  // The option wins over the saved name: with "a" on disk and "b" passed, this run uses "b" and
  // the test below saves it for later runs.
  if (options_.cohort) {
    cohort_ = *options_.cohort;
  } else if (saved.contains("cohort")) {
    cohort_ = saved["cohort"].get<std::string>();
  }
  // Must come before the Save below, which writes consent only when consentSaved_ is set;
  // otherwise a rewrite would lose the player's choices.
  if (const auto c = saved.find("consent"); c != saved.end()) {
    consent_.personalisedAds = c->value("personalisedAds", consent_.personalisedAds);
    consent_.analytics = c->value("analytics", consent_.analytics);
    consentSaved_ = true;
  }
  if (!settings.empty() && !readError_ && (rewrite || !saved.contains("cohort") || saved["cohort"] != cohort_)) Save();
  // A delay of 0 or less counts as 1: created on frame 10, the SDK starts no earlier than frame
  // 11.
  startFrame_ = engine_.time().frameCount + static_cast<std::uint64_t>(std::max(options_.startDelayFrames, 1));
}

void LocalPublisherSdk::Save() {
  if (options_.dataDir.empty() || readError_) return;  // a file that could not be read is never replaced
  json j{{"cohort", cohort_}};
  if (consentSaved_) j["consent"] = {{"personalisedAds", consent_.personalisedAds}, {"analytics", consent_.analytics}};
  std::string error;
  // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
  // throw.
  const std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  if (!WriteSaveFile(options_.dataDir / kSettingsFile, text, error)) std::fprintf(stderr, "ramkart: cannot save %s\n", error.c_str());
}

void LocalPublisherSdk::SetConsent(const ConsentChoices& choices) {
  // The first choice is saved even when it equals the defaults, because it marks that the player
  // has chosen.
  if (consentSaved_ && choices == consent_) return;
  consent_ = choices;
  consentSaved_ = true;
  Save();
}

double LocalPublisherSdk::Now() const { return engine_.time().unscaledTime; }

void LocalPublisherSdk::WhenStarted(std::function<void()> handler) {
  if (!handler) return;
  (started_ ? lateHandlers_ : startedHandlers_).push_back(std::move(handler));
}

void LocalPublisherSdk::Tick() {
  if (!started_ && engine_.time().frameCount >= startFrame_) {
    started_ = true;
    // The list is moved out before it runs, since a handler may call WhenStarted again; started_
    // is already true, so that one lands in lateHandlers_ and waits for the next tick.
    auto handlers = std::move(startedHandlers_);
    startedHandlers_.clear();
    for (auto& h : handlers) h();
    OnRewardedVideoLoaded.Raise(IsRewardedVideoAvailable());
    return;  // handlers subscribed during the start run on the next tick
  }
  if (started_ && !lateHandlers_.empty()) {
    auto handlers = std::move(lateHandlers_);
    lateHandlers_.clear();
    for (auto& h : handlers) h();
  }
}

void LocalPublisherSdk::ShowBanner() {
  bannerVisible_ = options_.ads != AdsMode::Never;
  if (presenter_) presenter_->SetBannerVisible(bannerVisible_);
}

void LocalPublisherSdk::HideBanner() {
  bannerVisible_ = false;
  if (presenter_) presenter_->SetBannerVisible(false);
}

bool LocalPublisherSdk::InterstitialAllowed() const {
  if (options_.ads == AdsMode::Never) return false;
  const double now = Now();
  if (now < conditions_.delayBeforeFirst) return false;
  if (lastRewarded_ >= 0.0 && now - lastRewarded_ < conditions_.delayAfterRewarded) return false;
  if (lastInterstitial_ >= 0.0) {
    // With delayBetween 60 and racesBetween 3, an interstitial shown at 100 s blocks one at 130 s
    // unless three games have started since. The race count lifts only this delay, not the checks
    // above.
    const bool timeOk = now - lastInterstitial_ >= conditions_.delayBetween;
    // A race limit makes one due after that many races even when the time between has not passed.
    const bool racesDue = conditions_.racesBetween > 0 && racesSinceInterstitial_ >= conditions_.racesBetween;
    if (!timeOk && !racesDue) return false;
  }
  return true;
}

void LocalPublisherSdk::ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions, const std::string& type) {
  // Emptying cb before the call makes a second call of this closure do nothing, even one made from
  // inside the callback.
  auto done = [cb = std::move(onComplete)]() mutable {
    if (cb) {
      auto once = std::move(cb);
      cb = nullptr;
      once();
    }
  };
  // ignoreConditions skips the delays and the race count, but not the Never mode.
  const bool show = options_.ads != AdsMode::Never && (ignoreConditions || InterstitialAllowed());
  if (!show) {
    done();
    return;
  }
  // Recorded before the presenter runs, so the delay counts from opening, not closing, and
  // onComplete already sees the new state.
  lastInterstitial_ = Now();
  racesSinceInterstitial_ = 0;
  ++interstitialsShown_;
  Log(json{{"event", "interstitial"}, {"type", type}, {"personalised", consent_.personalisedAds}, {"time", Now()}}.dump());
  if (presenter_) {
    presenter_->ShowInterstitial(std::move(done));
  } else {
    done();
  }
}

void LocalPublisherSdk::ShowRewardedVideo(std::function<void(bool)> onResult) {
  auto finish = [this, cb = std::move(onResult)](bool watched) mutable {
    // Set before the callback, so an interstitial requested from it already meets
    // delayAfterRewarded. A video closed early leaves the time unchanged.
    if (watched) lastRewarded_ = Now();
    if (cb) {
      auto once = std::move(cb);
      cb = nullptr;
      once(watched);
    }
  };
  if (!IsRewardedVideoAvailable()) {
    finish(false);
    return;
  }
  Log(json{{"event", "rewarded_video"}, {"personalised", consent_.personalisedAds}, {"time", Now()}}.dump());
  if (presenter_) {
    // In decline mode the player closes every video before its end, whatever the overlay shows.
    const bool decline = options_.ads == AdsMode::Decline;
    presenter_->ShowRewardedVideo([finish = std::move(finish), decline](bool watched) mutable { finish(watched && !decline); });
  } else {
    // With no overlay the mode decides: Always reports the video as watched, Decline as closed
    // early.
    finish(options_.ads == AdsMode::Always);
  }
}

void LocalPublisherSdk::ShowConsentSettings(std::function<void()> onClosed) {
  ++consentSettingsShows_;
  auto closed = [cb = std::move(onClosed)]() mutable {
    if (cb) {
      auto once = std::move(cb);
      cb = nullptr;
      once();
    }
  };
  if (presenter_) {
    presenter_->ShowConsentSettings(std::move(closed));
  } else {
    closed();
  }
}

void LocalPublisherSdk::SendGameStarted(const std::string& levelNumber) {
  // Counted before the consent test, as racesBetween needs it even when analytics are off.
  ++racesSinceInterstitial_;
  if (!consent_.analytics) return;  // the player said no to analytics: nothing is recorded
  Log(json{{"event", "game_started"}, {"level", levelNumber}, {"time", Now()}}.dump());
}

void LocalPublisherSdk::SendGameFinished(bool levelComplete, float score, const std::string& levelNumber,
                                         const std::map<std::string, std::string>& properties) {
  if (!consent_.analytics) return;
  json j{{"event", "game_finished"}, {"level", levelNumber}, {"complete", levelComplete}, {"score", score}, {"time", Now()}};
  if (!properties.empty()) j["properties"] = properties;
  Log(j.dump());
}

void LocalPublisherSdk::Log(const std::string& line) {
  events_.push_back(line);
  if (options_.dataDir.empty()) return;
  std::error_code ec;
  fs::create_directories(options_.dataDir, ec);
  // Opened in append mode for each line, so lines from earlier runs stay and the file is closed
  // again after every event.
  std::ofstream out(options_.dataDir / kAnalyticsFile, std::ios::app);
  out << line << "\n";
}

}  // namespace rk
