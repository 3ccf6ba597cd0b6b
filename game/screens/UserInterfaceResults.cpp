// The end of a race: the flying-coin counter of the finish glide, the landing reward, the results
// screen with its standings, and the two offers paid by a rewarded video (the revive after a
// lost race, the coin multiplier after a won one).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TextFormat.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/app/GameAssets.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/ActorTag.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/ScreenChecks.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/Pulses.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/UIPopup.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

constexpr float kFlyingCoinCountDown = 0.8f;  ///< seconds the flying counter takes to count down
constexpr float kPourDelay = 1.25f;           ///< from the landing to the flying coins' pour
constexpr float kReviveOffer = 6.0f;          ///< seconds the revive offer stays
constexpr float kNoThanksDelay = 2.5f;        ///< from the revive offer to the "No Thanks" control
constexpr float kRewardDelay = 0.2f;          ///< from the multiplier video to its animation
constexpr float kRewardCount = 1.0f;          ///< seconds the coin count takes to reach the multiplied sum
constexpr int kPouredCoins = 8;               ///< coins that fly from the flying counter at the pour
constexpr int kBurstCoins = 10;               ///< coins of the multiplier's burst

void SetActive(const UserInterfaceController::Rect& rect, bool on) {
  if (rect) rect->gameObject().SetActive(on);
}

void SetTexts(const UserInterfaceController::Labels& labels, const std::string& text) {
  for (const auto& label : labels)
    if (label) label->text = text;
}

/// Where an element sits on the screen, in pixels (a screen-space canvas: its world position).
rk::Vec2 ScreenPointOf(const rk::Transform& t) {
  const rk::Vec3 p = t.position();
  return {p.x, p.y};
}

/// The first rich text label on the object or below it.
rk::Text* FirstLabel(rk::GameObject& object) { return object.GetComponentInChildren<rk::Text>(true); }

bool RewardedVideoAvailable(rk::Engine& engine) { return engine.sdk().IsRewardedVideoAvailable(); }

}  // namespace

/// The name the standings show for a kart: its name tag's. A kart without a tag (or before the
/// tag has named it) reads "YOU" for the player and its object's name otherwise.
std::string ActorNameOf(const Cart& cart) {
  if (cart.actorTag)
    if (const ActorTag* tag = cart.actorTag->GetComponent<ActorTag>(); tag && !tag->actorName.empty())
      return tag->actorName;
  const CartManager* roster = GameContext::Of(cart).cartManager.Get();
  if (roster && roster->playerCart && roster->playerCart->cart.Get() == &cart) return "YOU";
  return cart.gameObject().name;
}

void RequireResultsElements(const InterfaceScreens& screens) {
  const rk::UiScreen& s = screens.results;
  using P = rk::UiPart;
  s.Require("postGame");
  s.Require("rankingsParent");
  s.Require("postPlace", P::Text);
  s.Require("levelProgress", P::Image);
  s.Require("currentLevel", P::Text);
  s.Require("nextLevel", P::Text);
  s.Require("postGameContinue", P::Button);
  s.Require("rewardedVideoCoinMultiplierParent");
  s.Require("coinMultiplierButton", P::Button);
  s.Require("coinMultiplierText", P::Text);
  s.Require("revive");
  s.Require("reviveButton", P::Button);
  s.Require("reviveBar", P::Image);
  for (const char* counter : {"finishText", "postCoinCount", "postKillCount", "postGameContinueText", "standings"})
    (void)s.RequireNumbered(counter, P::Text);
  // The flying-coin counter rides on the HUD's canvas, above the race: the HUD's checks cover it.
}

void UserInterfaceController::BindResults() {
  const rk::UiLayout& r = resultsLayout_;
  rankingsParent = r.Rect("rankingsParent");
  postPlace = r.Get<rk::Text>("postPlace");
  levelProgress = r.Get<rk::UiImage>("levelProgress");
  currentLevel = r.Get<rk::Text>("currentLevel");
  nextLevel = r.Get<rk::Text>("nextLevel");
  postGameContinue = r.Rect("postGameContinue");
  rewardedVideoCoinMultiplierParent = r.Rect("rewardedVideoCoinMultiplierParent");
  coinMultiplierButton = r.Get<rk::Button>("coinMultiplierButton");
  coinMultiplierText = r.Get<rk::Text>("coinMultiplierText");
  coinMultiplierFormat_ = coinMultiplierText->text;  // "x{0}": the factor goes in at the offer
  revive = r.Rect("revive");
  reviveButton = r.Get<rk::Button>("reviveButton");
  reviveBar = r.Get<rk::UiImage>("reviveBar");
  const InterfaceScreens& screens = GameContext::Of(*this).assets().screens;  // the screens are built from them
  auto labels = [&](const char* prefix) { return r.GetAll<rk::Text>(screens.results.Numbered(prefix)); };
  finishText = labels("finishText");
  postCoinCount = labels("postCoinCount");
  postKillCount = labels("postKillCount");
  postGameContinueText = labels("postGameContinueText");
  standingsNames = labels("standings");
  if (UITransformPulse* pulse = postGameContinue->gameObject().GetComponentInChildren<UITransformPulse>(true))
    continuePulse_ = *pulse;

  flyingCoinPanel = hudLayout_.Rect("flyingCoinPanel");
  flyingCoin = hudLayout_.Get<rk::UiImage>("flyingCoin");
  flyingCoinMultiplierTarget = hudLayout_.Rect("flyingCoinMultiplierTarget");
  flyingCoins = hudLayout_.GetAll<rk::Text>(screens.hud.Numbered("flyingCoins"));

  // The continue control. The offers' buttons are wired at the first frame with the shop's; each
  // takes one tap: the first disables it, so a double tap asks for one video and pays once.
  if (rk::Button* next = postGameContinue->gameObject().GetComponent<rk::Button>())
    next->onClick.Add(*this, [this] { OnContinueClicked(); });
}

// ---------------------------------------------------------------- flying coins and the landing

void UserInterfaceController::UpdateFlyingCoinMultiplier(bool bop) {
  const GameState* state = GameContext::Of(*this).gameState.Get();
  SetTexts(flyingCoins, rk::Prefixed("+", rk::FormatWhole(state ? state->flyingCoinsCollected : 0.0f)));
  if (bop && flyingCoinPanel) StartRoutine(StatsBop(flyingCoinPanel));
}

void UserInterfaceController::FlyingCoinPickup(float amount, const rk::Vec2& screenPosition) {
  UpdateFlyingCoinMultiplier(false);
  for (int i = 0; static_cast<float>(i) < amount; ++i) {
    SuperInvoke(*this, [this, screenPosition] {
      if (!coinPickupTemplate || !popupParent || !flyingCoinPanel) return;
      rk::GameObject& coin = gameObject().engine().Instantiate(coinPickupTemplate->gameObject());
      coin.transform().SetPosition(rk::Vec3(screenPosition.x, screenPosition.y, 0.0f));
      coin.transform().SetParent(&popupParent->transform(), true);
      coin.transform().SetAsFirstSibling();
      coin.transform().SetLocalScale(coinPickupTemplate->transform().localScale());
      game::CoinPickup* pickup = coin.GetComponent<game::CoinPickup>();
      if (!pickup) return;
      pickup->target = flyingCoinPanel;
      SuperInvoke(*this, [this] { if (flyingCoinPanel) StartRoutine(StatsBop(flyingCoinPanel)); }, pickup->duration);
    }, static_cast<float>(i) * coinPickupRate);
  }
}

void UserInterfaceController::LandingReward(const rk::Vec3&, float, float multiplier) {
  landingMultiplier = multiplier;
  UpdateFlyingCoinMultiplier(true);
  if (landingRewardPopup && popupParent) {
    const rk::Vec2 p = flyingCoinMultiplierTarget ? ScreenPointOf(flyingCoinMultiplierTarget->transform())
                                                  : rk::Vec2(0.0f);
    rk::GameObject& popup = gameObject().engine().Instantiate(landingRewardPopup->gameObject());
    if (rk::Text* label = FirstLabel(popup)) label->text = rk::Prefixed("x", rk::FormatGeneral(multiplier));
    if (UIPopup* ui = popup.GetComponent<UIPopup>()) ui->screenPosition = p;
  }
  ApplyFlyingCoinMultiplier();
}

void UserInterfaceController::ApplyFlyingCoinMultiplier() {
  SuperInvoke(*this, [this] {
    const GameState* state = GameContext::Of(*this).gameState.Get();
    const float flying = state ? state->flyingCoinsCollected : 0.0f;
    if (flying > 0.0f) {
      const rk::Vec2 from = flyingCoin ? ScreenPointOf(flyingCoin->transform()) : rk::Vec2(0.0f);
      CoinPickup(static_cast<float>(kPouredCoins), from);
    }
    StartRoutine(LerpFlyingCoinCount(flying, 0.0f));
  }, kPourDelay);
}

rk::Routine UserInterfaceController::LerpFlyingCoinCount(float current, float target) {
  const rk::Time& time = gameObject().engine().time();
  auto show = [&](float t) {
    const float k = std::clamp(t / kFlyingCoinCountDown, 0.0f, 1.0f);
    SetTexts(flyingCoins, rk::Prefixed("+", rk::FormatWhole(current + (target - current) * k)));
  };
  float t = 0.0f;
  show(t);
  for (;;) {
    co_await rk::NextFrame{};
    if (t >= kFlyingCoinCountDown) break;
    t += time.deltaTime;
    show(t);
  }
  SetTexts(flyingCoins, rk::Prefixed("+", rk::FormatWhole(target)));
}

// ---------------------------------------------------------------- the results

void UserInterfaceController::PostGameEvaluation(bool sucess, int) {
  SetActive(revive, false);
  SetTexts(finishText, sucess ? "Finish!" : "Unlucky!");
  postPlace->gameObject().SetActive(!sucess);
  SetActive(rankingsParent, sucess);
  const bool videoAvailable = RewardedVideoAvailable(gameObject().engine());
  if (sucess) {
    SetActive(postGameContinue, true);
    SetContinuePulse(true);
    UpdateStandings();
    ShowLandingResult(landingMultiplier);
    const bool offer = videoAvailable && !reviveUsed_;
    SetActive(rewardedVideoCoinMultiplierParent, offer);
    if (offer) {
      coinMultiplierButton->interactable = true;
      const GameState* state = GameContext::Of(*this).gameState.Get();
      const int m = state ? state->rewardedVideoCoinMultiplier : 1;
      coinMultiplierText->text = rk::Format(coinMultiplierFormat_, {std::to_string(m)});
    }
  } else {
    ShowLandingResult(0.0f);
    SetActive(rewardedVideoCoinMultiplierParent, false);
    postPlace->text = "Disqualified!";
    // A crash inside the landing leaves the kart unable to land again: no revive for it.
    const CartManager* roster = GameContext::Of(*this).cartManager.Get();
    const bool landingStarted = roster && roster->playerCart && roster->playerCart->landed();
    if (!videoAvailable || reviveUsed_ || landingStarted) {
      SetActive(postGameContinue, true);
      SetContinuePulse(true);
    } else {
      StartRoutine(ReviveCountdown());
      reviveUsed_ = true;
      reviveButton->interactable = true;
      SetActive(postGameContinue, false);
      SuperInvoke(*this, [this] {
        SetActive(postGameContinue, true);
        SetContinuePulse(false);
        SetContinueText("No Thanks");
      }, kNoThanksDelay);
    }
  }

  // Progress through the current group of levels; a group just completed shows full.
  const int s = std::max(1, GameContext::Of(*this).levelController.Get() ? GameContext::Of(*this).levelController.Get()->stagesPerLevel : 5);
  const int level = GameContext::Of(*this).level;
  float fill = static_cast<float>(level % s) / static_cast<float>(s);
  currentLevel->text = std::to_string(level / s + 1);
  nextLevel->text = std::to_string(level / s + 2);
  if (fill == 0.0f) fill = 1.0f;
  levelProgress->fillAmount = fill;

  const GameState* state = GameContext::Of(*this).gameState.Get();
  SetTexts(postCoinCount, rk::FormatWhole(state ? state->coinsCollectedThisRound : 0.0f));
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  SetTexts(postKillCount, std::to_string(roster ? roster->playerKills : 0));
}

void UserInterfaceController::UpdateStandings() {
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster) return;
  const std::size_t labels = standingsNames.size();
  std::size_t k = 0;
  auto write = [&](const rk::Ref<Cart>& kart) {
    if (k < labels && kart && standingsNames[k]) standingsNames[k]->text = ActorNameOf(*kart);
    ++k;
  };
  const Cart* mine = roster->playerCart ? roster->playerCart->cart.Get() : nullptr;
  playerStandingsRow = -1;
  for (const auto& kart : roster->activeCarts) {
    if (mine && kart.Get() == mine && k < labels) playerStandingsRow = static_cast<int>(k);
    write(kart);
  }
  for (const auto& kart : roster->killedOpponents) write(kart);
  MarkPlayerRow();
}

void UserInterfaceController::MarkPlayerRow() {
  // The player's own row is lit: the mark takes the place of that row, under its texts.
  const rk::UiLayout& r = resultsLayout_;
  if (!r.Has("playerRowMark")) return;
  rk::RectTransform& mark = r.Rect("playerRowMark");
  const std::string row = "rowStandings" + std::to_string(playerStandingsRow);
  const bool shown = playerStandingsRow >= 0 && r.Has(row);
  mark.gameObject().SetActive(shown);
  if (shown) mark.SetAnchoredPosition(r.Rect(row).anchoredPosition());
}

void UserInterfaceController::ShowLandingResult(float multiplier) {
  // What the landing pad paid, beside the headline; nothing after a race that did not land.
  const rk::UiLayout& r = resultsLayout_;
  if (!r.Has("landingResult")) return;
  r.Rect("landingResult").gameObject().SetActive(multiplier > 0.0f);
  if (multiplier > 0.0f && r.Has("landingResultText"))
    r.Get<rk::Text>("landingResultText").text = rk::Prefixed("x", rk::FormatGeneral(multiplier));
}

rk::Routine UserInterfaceController::ReviveCountdown() {
  const rk::Time& time = gameObject().engine().time();
  SetActive(revive, true);
  float t = 0.0f;
  if (reviveBar) reviveBar->fillAmount = 1.0f;
  for (;;) {
    co_await rk::NextFrame{};
    if (t >= kReviveOffer) break;
    t += time.deltaTime;
    if (reviveBar) reviveBar->fillAmount = 1.0f - t / kReviveOffer;
  }
  SetActive(revive, false);
  SetContinueText("Continue");
}

void UserInterfaceController::OnReviveClicked() {
  if (!reviveButton->interactable) return;
  reviveButton->interactable = false;  // one tap, one video
  rk::Engine& engine = gameObject().engine();
  if (engine.sdk().IsRewardedVideoAvailable())
    if (CartManager* roster = GameContext::Of(*this).cartManager.Get()) roster->ToggleCartsActive(false, true);
  engine.sdk().ShowRewardedVideo([this](bool completed) {
    CartManager* roster = GameContext::Of(*this).cartManager.Get();
    if (roster) roster->ToggleCartsActive(true, false);
    if (!completed) {
      LeaveResults();
      return;
    }
    ++revivesWatched;
    if (roster && roster->playerCart) roster->playerCart->Revive();
  });
}

void UserInterfaceController::OnCoinMultiplierClicked() {
  if (!coinMultiplierButton->interactable) return;
  coinMultiplierButton->interactable = false;  // one tap, one video, one reward
  gameObject().engine().sdk().ShowRewardedVideo([this](bool completed) {
    if (!completed) {
      LeaveResults();
      return;
    }
    rewardedVideoCoinMultiplierWatched = true;
    SetActive(rewardedVideoCoinMultiplierParent, false);
    // The coins are paid and saved now, so a quick continue cannot drop them; only the
    // animation waits.
    GameState* state = GameContext::Of(*this).gameState.Get();
    if (!state) return;
    const float c = state->coinsCollectedThisRound;
    const float m = static_cast<float>(state->rewardedVideoCoinMultiplier);
    state->AddCoins(c * (m - 1.0f), false);
    (void)gameObject().engine().prefs().Save();
    SuperInvoke(*this, [this, c, m] { CoinMultiplierReward(c, c * m); }, kRewardDelay);
  });
}

void UserInterfaceController::CoinMultiplierReward(float coinsBefore, float coinsAfter) {
  const rk::Vec2 at = coinMultiplierButton ? ScreenPointOf(coinMultiplierButton->transform()) : rk::Vec2(0.0f);
  CoinBurst(static_cast<float>(kBurstCoins), at);
  rk::Tween::Value(coinsBefore, coinsAfter, kRewardCount, [this](float v) { SetTexts(postCoinCount, rk::FormatWhole(v)); })
      .SetTarget(*this);
}

void UserInterfaceController::CoinBurst(float amount, const rk::Vec2& screenPosition) {
  if (!coinBurstPickupTemplate || !popupParent) return;
  for (int i = 0; static_cast<float>(i) < amount; ++i) {
    rk::GameObject& coin = gameObject().engine().Instantiate(coinBurstPickupTemplate->gameObject());
    coin.transform().SetPosition(rk::Vec3(screenPosition.x, screenPosition.y, 0.0f));
    coin.transform().SetParent(&popupParent->transform(), true);
    coin.transform().SetAsFirstSibling();
    if (coinPickupTemplate) coin.transform().SetLocalScale(coinPickupTemplate->transform().localScale());
    game::CoinPickup* pickup = coin.GetComponent<game::CoinPickup>();
    if (!pickup) continue;
    pickup->target = coin.GetComponent<rk::RectTransform>();
    SuperInvoke(*this, [this] {
      if (coins) StartRoutine(StatsBop(coins));
      UpdateCoinCount();
    }, pickup->duration);
  }
}

void UserInterfaceController::OnPlayerRevived() {
  SetActive(postGame, true);
  SetActive(inGame, false);
}

// ---------------------------------------------------------------- leaving

void UserInterfaceController::OnContinueClicked() { LeaveResults(); }

void UserInterfaceController::LeaveResults() {
  if (resultsLeft_) return;  // a second tap would ask for a second interstitial and load
  resultsLeft_ = true;
  onResultsLeft.Raise();
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->LoadLevel();
}

void UserInterfaceController::SetContinuePulse(bool on) {
  if (continuePulse_) continuePulse_->SetEnabled(on);
}

void UserInterfaceController::SetContinueText(const char* text) { SetTexts(postGameContinueText, text); }

}  // namespace game
