/*
 * Shows adverts and the privacy screen one at a time from a queue. The Show calls append a request
 * and start it when nothing is up; ShowNext dresses the shared panel for the front request,
 * FrameUpdate counts it down, and Finish takes it off the queue, hides the panel, runs its
 * callback and moves on. While showing_ is set the queue is not empty and its front is on screen.
 * The objects are built by EnsureUi on first need and again if they were destroyed. The banner
 * shares the root object but not the queue.
 */
#include "engine/ui/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace rk {
namespace {

// The rectangle is ensured here, so callers can dereference GetComponent<RectTransform>() without
// a check.
GameObject& Child(Engine& engine, const char* name, GameObject& parent) {
  GameObject& go = engine.CreateObject(name, &parent.transform());
  RectTransform::Ensure(go);
  return go;
}

Text& Label(Engine& engine, const char* name, GameObject& parent, float size, const Color& color) {
  GameObject& go = Child(engine, name, parent);
  Text& t = go.AddComponent<Text>();
  t.fontSize = size;
  t.color = color;
  t.alignment = TextAnchor::MiddleCenter;
  // Labels let taps through, so one lying over a button does not take the button's clicks.
  t.raycastTarget = false;
  return t;
}

}  // namespace

// A key that is absent keeps the struct's default; sortingOrder is not read from the data at all.
AdOverlaySettings AdOverlaySettings::FromData(const DataNode& node) {
  AdOverlaySettings s;
  if (node.Has("interstitialSeconds")) s.interstitialSeconds = node.Float("interstitialSeconds", 0.0f, 120.0f);
  if (node.Has("rewardedSeconds")) s.rewardedSeconds = node.Float("rewardedSeconds", 0.0f, 120.0f);
  if (node.Has("bannerHeight")) s.bannerHeight = node.Float("bannerHeight", 0.0f, 1920.0f);
  return s;
}

AdOverlay::AdOverlay(AdOverlaySettings settings) : settings_(settings) {}

// Callbacks still waiting belong to a game that is shutting down: nobody is left to tell.
AdOverlay::~AdOverlay() = default;

// The flag has to be tested first: with nothing showing the queue may be empty, and front() needs
// an element.
AdOverlay::Showing AdOverlay::showing() const { return showing_ ? queue_.front().kind : Showing::None; }

void AdOverlay::EnsureUi() {
  // A live root means the whole tree was built already, so calling this before every use costs one
  // test.
  if (root_) return;
  Engine& engine = Engine::Get();
  GameObject& root = engine.CreateObject("AdOverlay");
  engine.KeepAcrossLoads(root);
  root.AddComponent<Canvas>().sortingOrder = settings_.sortingOrder;
  root.AddComponent<CanvasScaler>();
  root_ = root;

  GameObject& banner = Child(engine, "Banner", root);
  auto& bannerRect = *banner.GetComponent<RectTransform>();
  bannerRect.SetAnchors(Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f));
  bannerRect.SetPivot(Vec2(0.5f, 0.0f));
  // The anchors span the screen's width, so a width delta of 0 means full width; only the height
  // is a real size.
  bannerRect.SetSizeDelta(Vec2(0.0f, settings_.bannerHeight));
  bannerRect.SetAnchoredPosition(Vec2(0.0f));
  banner.AddComponent<UiImage>().color = Color(0.93f, 0.93f, 0.95f, 1.0f);
  Text& bannerText = Label(engine, "Label", banner, 44.0f, Color(0.25f, 0.25f, 0.3f, 1.0f));
  bannerText.text = "Advertisement";
  bannerText.gameObject().GetComponent<RectTransform>()->Stretch();
  // A rebuilt overlay gets its banner back in the state last asked for.
  banner.SetActive(bannerWanted_);
  banner_ = banner;

  GameObject& panel = Child(engine, "Panel", root);
  panel.GetComponent<RectTransform>()->Stretch();
  panel.AddComponent<UiImage>().color = Color(0.05f, 0.06f, 0.09f, 1.0f);  // hides the game and takes every tap beneath
  panel_ = panel;

  Text& title = Label(engine, "Title", panel, 84.0f, Color(1.0f));
  auto& titleRect = *title.gameObject().GetComponent<RectTransform>();
  titleRect.SetAnchors(Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f));
  titleRect.SetPivot(Vec2(0.5f, 1.0f));
  titleRect.SetSizeDelta(Vec2(0.0f, 200.0f));
  titleRect.SetAnchoredPosition(Vec2(0.0f, -320.0f));
  title_ = title;

  Text& countdown = Label(engine, "Countdown", panel, 220.0f, Color(1.0f, 0.85f, 0.2f, 1.0f));
  countdown.gameObject().GetComponent<RectTransform>()->SetSizeDelta(Vec2(900.0f, 320.0f));
  countdown_ = countdown;

  Text& hint = Label(engine, "Hint", panel, 48.0f, Color(0.8f, 0.82f, 0.88f, 1.0f));
  auto& hintRect = *hint.gameObject().GetComponent<RectTransform>();
  hintRect.SetSizeDelta(Vec2(960.0f, 160.0f));
  hintRect.SetAnchoredPosition(Vec2(0.0f, -300.0f));
  hint_ = hint;

  GameObject& close = Child(engine, "Close", panel);
  auto& closeRect = *close.GetComponent<RectTransform>();
  closeRect.SetAnchors(Vec2(1.0f), Vec2(1.0f));
  closeRect.SetPivot(Vec2(1.0f));
  closeRect.SetSizeDelta(Vec2(150.0f));
  // Anchor and pivot are both the top right corner, so this leaves a margin of 48 units from the
  // top and right edges.
  closeRect.SetAnchoredPosition(Vec2(-48.0f, -48.0f));
  close.AddComponent<UiImage>().color = Color(1.0f, 1.0f, 1.0f, 0.92f);
  Button& button = close.AddComponent<Button>();
  button.onClick.Add([this] { Close(); });
  Text& x = Label(engine, "X", close, 84.0f, Color(0.1f, 0.1f, 0.14f, 1.0f));
  x.text = std::string(1, 'X');  // a one-letter literal trips a false GCC 12 -Wrestrict at -O3
  x.gameObject().GetComponent<RectTransform>()->Stretch();
  close_ = button;

  // The privacy screen's choices: one switch a row, the state written on it.
  GameObject& choices = Child(engine, "Choices", panel);
  choices.GetComponent<RectTransform>()->SetSizeDelta(Vec2(900.0f, 420.0f));
  choices.GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(0.0f, 60.0f));
  // The index ties a row to its consent field everywhere: 0 is personalisedAds, 1 is analytics,
  // here as in ToggleChoice, RefreshChoices and the header's accessors.
  for (int i = 0; i < 2; ++i) {
    GameObject& row = Child(engine, i == 0 ? "PersonalisedAds" : "Analytics", choices);
    auto& rowRect = *row.GetComponent<RectTransform>();
    rowRect.SetSizeDelta(Vec2(900.0f, 160.0f));
    // Centres 200 apart with rows 160 high leave a gap of 40 between the two.
    rowRect.SetAnchoredPosition(Vec2(0.0f, i == 0 ? 100.0f : -100.0f));
    UiImage& face = row.AddComponent<UiImage>();
    Button& toggle = row.AddComponent<Button>();
    toggle.onClick.Add([this, i] { ToggleChoice(i); });
    Text& text = Label(engine, "Label", row, 56.0f, Color(1.0f));
    text.gameObject().GetComponent<RectTransform>()->Stretch();
    choiceButtons_[i] = toggle;
    choiceTexts_[i] = text;
    choiceFaces_[i] = face;
  }
  choices_ = choices;
  choices.SetActive(false);

  panel.SetActive(false);
}

void AdOverlay::ShowInterstitial(std::function<void()> closed) {
  queue_.push_back(Pending{Showing::Interstitial, std::move(closed), nullptr});
  if (!showing_) ShowNext();
}

void AdOverlay::ShowRewardedVideo(std::function<void(bool)> finished) {
  queue_.push_back(Pending{Showing::RewardedVideo, nullptr, std::move(finished)});
  if (!showing_) ShowNext();
}

void AdOverlay::ShowConsentSettings(std::function<void()> closed) {
  queue_.push_back(Pending{Showing::ConsentSettings, std::move(closed), nullptr});
  if (!showing_) ShowNext();
}

void AdOverlay::SetBannerVisible(bool visible) {
  bannerWanted_ = visible;
  // Hiding a banner that was never built must not build the overlay just for that.
  if (!visible && !root_) return;
  EnsureUi();
  banner_->SetActive(visible);
}

void AdOverlay::ShowNext() {
  if (showing_ || queue_.empty()) return;
  EnsureUi();
  showing_ = true;
  const Showing kind = queue_.front().kind;
  // No countdown gives -1, so the next Refresh is sure to write the label, even if the last advert
  // stopped on the same number or the label is newly built.
  shownSeconds_ = -1;
  if (kind == Showing::ConsentSettings) {
    // Zero does not end this screen, because FrameUpdate returns for this kind before it looks at
    // the time left.
    left_ = 0.0f;
    title_->text = "Privacy settings";
    hint_->text = "Your choices stay on this device. Close to go back.";
    countdown_->text.clear();
    RefreshChoices();
  } else {
    const bool rewarded = kind == Showing::RewardedVideo;
    left_ = rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    title_->text = rewarded ? "Rewarded video" : "Advertisement";
    hint_->text = rewarded ? "Watch to the end for your reward" : "Closes by itself";
    Refresh();
  }
  choices_->SetActive(kind == Showing::ConsentSettings);
  panel_->SetActive(true);
}

void AdOverlay::RefreshChoices() {
  // Read back from the SDK each time, so the switches show what it holds rather than a copy kept
  // here.
  const ConsentChoices c = Engine::Get().sdk().consent();
  const bool on[2] = {c.personalisedAds, c.analytics};
  const char* names[2] = {"Personalised ads", "Analytics"};
  for (int i = 0; i < 2; ++i) {
    if (Text* t = choiceTexts_[i].Get()) t->text = std::string(names[i]) + (on[i] ? ": ON" : ": OFF");
    if (UiImage* f = choiceFaces_[i].Get())
      f->color = on[i] ? Color(0.2f, 0.62f, 0.32f, 1.0f) : Color(0.32f, 0.32f, 0.38f, 1.0f);
  }
}

void AdOverlay::ToggleChoice(int which) {
  if (!showing_ || queue_.front().kind != Showing::ConsentSettings) return;
  PublisherSdk& sdk = Engine::Get().sdk();
  // The choices are set as a pair: flipping one in a copy of the current state carries the other
  // over unchanged.
  ConsentChoices c = sdk.consent();
  if (which == 0) c.personalisedAds = !c.personalisedAds;
  else c.analytics = !c.analytics;
  sdk.SetConsent(c);
  RefreshChoices();
}

void AdOverlay::Refresh() {
  // Rounded up, so 3.0 and 2.1 both read 3, and 1 stays until the time is gone. The label is
  // written only when the whole number changes.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0f, left_)));
  if (seconds == shownSeconds_ || !countdown_) return;
  shownSeconds_ = seconds;
  countdown_->text = std::to_string(seconds);
}

void AdOverlay::FrameUpdate() {
  if (!showing_) return;
  if (!root_) {
    // Someone took the overlay down while an advert showed: rebuild it and carry on.
    showing_ = false;
    ShowNext();
    return;
  }
  if (queue_.front().kind == Showing::ConsentSettings) return;  // no countdown: closed by hand
  left_ -= Engine::Get().time().unscaledDeltaTime;
  if (left_ <= 0.0f) {
    Finish(true);
    return;
  }
  Refresh();
}

void AdOverlay::Close() {
  if (showing_) Finish(false);
}

// Call only while showing_ is set, as both callers check. ranOut matters to a rewarded video
// alone: true pays out, false comes from the close control.
void AdOverlay::Finish(bool ranOut) {
  // The request leaves the queue and the flag is cleared before the callback runs. If the callback
  // asks for another advert, that call already starts the next one in line, and the ShowNext at
  // the end then does nothing.
  Pending done = std::move(queue_.front());
  queue_.pop_front();
  showing_ = false;
  if (GameObject* p = panel_.Get()) p->SetActive(false);
  // The callback may ask for the next advert, or load a scene; both are fine from here.
  if (done.kind == Showing::Interstitial || done.kind == Showing::ConsentSettings) {
    if (done.closed) done.closed();
  } else if (done.finished) {
    done.finished(ranOut);
  }
  ShowNext();
}

}  // namespace rk
