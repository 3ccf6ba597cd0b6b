#pragma once
/// The desktop stand-in for the publisher SDK's adverts, drawn with the canvas UI: an
/// interstitial is a full-screen panel that counts down and closes itself (or is closed early
/// with its close control); a rewarded video counts down and then pays out (watched), while its
/// close control declines it; the banner is a strip along the bottom of the screen.
///
/// The privacy settings screen is a panel of the same kind without a countdown: it stays until
/// its close control is tapped, and then tells whoever opened it.
///
/// Every advert's callback runs exactly once. Adverts asked for while one shows wait their
/// turn. Countdowns run in real time, so a slowed or paused game does not stretch them.
#include <deque>
#include <functional>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/NonCopyable.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Button.h"

namespace rk {

class Button;
class Text;

struct AdOverlaySettings {
  float interstitialSeconds = 3.0f;  ///< until an interstitial closes by itself
  float rewardedSeconds = 5.0f;      ///< a rewarded video runs this long to pay out
  float bannerHeight = 150.0f;       ///< canvas units on the 1080 x 1920 reference screen
  int sortingOrder = 1000;           ///< above every game canvas

  /// Reads {"interstitialSeconds", "rewardedSeconds", "bannerHeight"} (each optional).
  [[nodiscard]] static AdOverlaySettings FromData(const DataNode& node);
};

class AdOverlay : public EngineSystem, public AdPresenter, NonCopyable {
 public:
  enum class Showing { None, Interstitial, RewardedVideo, ConsentSettings };

  explicit AdOverlay(AdOverlaySettings settings = {});
  ~AdOverlay() override;

  void ShowInterstitial(std::function<void()> closed) override;
  void ShowRewardedVideo(std::function<void(bool watchedToEnd)> finished) override;
  void SetBannerVisible(bool visible) override;
  void ShowConsentSettings(std::function<void()> closed) override;

  void FrameUpdate() override;

  [[nodiscard]] Showing showing() const;
  [[nodiscard]] bool covering() const override { return showing_; }
  /// Seconds left on the countdown of the advert showing.
  [[nodiscard]] float secondsLeft() const { return left_; }
  [[nodiscard]] bool bannerVisible() const { return bannerWanted_; }
  /// The close control: ends an interstitial, declines a rewarded video, closes the privacy screen.
  void Close();
  /// The overlay's objects (made on first use, kept across scene loads).
  [[nodiscard]] GameObject* root() const { return root_.Get(); }
  [[nodiscard]] Button* closeButton() const { return close_.Get(); }
  /// The privacy screen's two switches: personalised adverts and analytics.
  [[nodiscard]] Button* personalisedAdsButton() const { return choiceButtons_[0].Get(); }
  [[nodiscard]] Button* analyticsButton() const { return choiceButtons_[1].Get(); }

 private:
  struct Pending {
    Showing kind = Showing::None;
    std::function<void()> closed;
    std::function<void(bool)> finished;
  };
  void EnsureUi();
  void ShowNext();
  void Finish(bool watched);
  void Refresh();
  void RefreshChoices();
  void ToggleChoice(int which);

  AdOverlaySettings settings_;
  std::deque<Pending> queue_;  ///< front is on screen while showing_ is set
  bool showing_ = false;
  float left_ = 0.0f;
  bool bannerWanted_ = false;
  int shownSeconds_ = -1;  ///< whole seconds last written to the countdown label
  Ref<GameObject> root_, panel_, banner_;
  Ref<Text> title_, countdown_, hint_;
  Ref<Button> close_;
  Ref<GameObject> choices_;
  Ref<Button> choiceButtons_[2];
  Ref<Text> choiceTexts_[2];
  Ref<UiImage> choiceFaces_[2];
};

}  // namespace rk
