#include "game/core/GameContext.h"
#include "game/screens/ResultsController.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TextFormat.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/tween/Tween.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/ActorTag.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/racers/Cart.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/HudController.h"
#include "game/screens/ScreenTable.h"
#include "game/screens/widgets/Pulses.h"

namespace game {

namespace {

constexpr float kReviveOffer = 6.0f;    ///< seconds the revive offer stays
constexpr float kNoThanksDelay = 2.5f;  ///< from the revive offer to the "No Thanks" control
constexpr float kRewardDelay = 0.2f;    ///< from the multiplier video to its animation
constexpr float kRewardCount = 1.0f;    ///< seconds the coin count takes to reach the multiplied sum
constexpr int kBurstCoins = 10;         ///< coins of the multiplier's burst

using R = ResultsController;

bool RewardedVideoAvailable() { return rk::Engine::Get().sdk().IsRewardedVideoAvailable(); }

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

/// results.json. The flying-coin counter rides on the HUD's canvas, above the race.
const ScreenTable<R>& ResultsController::Table() {
  static const auto table = ScreenTable<R>()
      .Bind("postGame", &R::postGame)
      .Bind("rankingsParent", &R::rankingsParent)
      .Bind("postPlace", &R::postPlace)
      .Bind("levelProgress", &R::levelProgress)
      .Bind("currentLevel", &R::currentLevel)
      .Bind("nextLevel", &R::nextLevel)
      .Bind("postGameContinue", &R::postGameContinue, rk::UiPart::Button)
      .OnClick("postGameContinue", &R::LeaveResults)
      .Bind("rewardedVideoCoinMultiplierParent", &R::rewardedVideoCoinMultiplierParent)
      .Bind("coinMultiplierButton", &R::coinMultiplierButton)
      .Bind("coinMultiplierText", &R::coinMultiplierText)
      .Bind("revive", &R::revive)
      .Bind("reviveButton", &R::reviveButton)
      .Bind("reviveBar", &R::reviveBar)
      .Numbered("finishText", &R::finishText)
      .Numbered("postCoinCount", &R::postCoinCount)
      .Numbered("postKillCount", &R::postKillCount)
      .Numbered("postGameContinueText", &R::postGameContinueText)
      .Numbered("standings", &R::standingsNames)
      .Optional("playerRowMark", &R::playerRowMark_)
      .Numbered("rowStandings", &R::standingsRows_, true)
      .Optional("landingResult", &R::landingResult_)
      .Optional("landingResultText", &R::landingResultText_);
  return table;
}

void ResultsController::Require(const rk::UiScreen& screen) { Table().Require(screen); }

void ResultsController::Bind(const rk::UiLayout& layout, HudController& hud) {
  hud_ = hud;
  Table().BindAll(*this, layout);
  coinMultiplierFormat_ = coinMultiplierText->text;  // "x{0}": the factor goes in at the offer
  if (UITransformPulse* pulse = postGameContinue->gameObject().GetComponentInChildren<UITransformPulse>(true))
    continuePulse_ = *pulse;
}

void ResultsController::Start() {
  // Each offer takes one tap: the first disables it, so a double tap asks for one video and
  // pays once.
  if (reviveButton) reviveButton->onClick.Add(*this, [this] { OnReviveClicked(); });
  if (coinMultiplierButton) coinMultiplierButton->onClick.Add(*this, [this] { OnCoinMultiplierClicked(); });
}

void ResultsController::Visit(rk::FieldVisitor& v) {
  Table().Visit(*this, v);
  v("hud_", hud_, "continuePulse_", continuePulse_, "onResultsLeft", onResultsLeft);
}

void ResultsController::PostGameEvaluation(bool sucess, int) {
  Show(revive, false);
  SetTexts(finishText, sucess ? "Finish!" : "Unlucky!");
  postPlace->gameObject().SetActive(!sucess);
  Show(rankingsParent, sucess);
  const bool videoAvailable = RewardedVideoAvailable();
  if (sucess) {
    Show(postGameContinue, true);
    SetContinuePulse(true);
    UpdateStandings();
    ShowLandingResult(hud_ ? hud_->landingMultiplier : 0.0f);
    const bool offer = videoAvailable && !reviveUsed_;
    Show(rewardedVideoCoinMultiplierParent, offer);
    if (offer) {
      coinMultiplierButton->interactable = true;
      const GameState* state = GameContext::Of(*this).gameState.Get();
      const int m = state ? state->rewardedVideoCoinMultiplier : 1;
      coinMultiplierText->text = rk::Format(coinMultiplierFormat_, {std::to_string(m)});
    }
  } else {
    ShowLandingResult(0.0f);
    Show(rewardedVideoCoinMultiplierParent, false);
    postPlace->text = "Disqualified!";
    // A crash inside the landing leaves the kart unable to land again: no revive for it.
    const CartManager* roster = GameContext::Of(*this).cartManager.Get();
    const bool landingStarted = roster && roster->playerCart && roster->playerCart->landed();
    if (!videoAvailable || reviveUsed_ || landingStarted) {
      Show(postGameContinue, true);
      SetContinuePulse(true);
    } else {
      StartRoutine(ReviveCountdown());
      reviveUsed_ = true;
      reviveButton->interactable = true;
      Show(postGameContinue, false);
      SuperInvoke(*this, [this] {
        Show(postGameContinue, true);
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

void ResultsController::UpdateStandings() {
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

void ResultsController::MarkPlayerRow() {
  // The player's own row is lit: the mark takes the place of that row, under its texts.
  if (!playerRowMark_) return;
  const bool shown = playerStandingsRow >= 0 && static_cast<std::size_t>(playerStandingsRow) < standingsRows_.size();
  playerRowMark_->gameObject().SetActive(shown);
  if (shown) playerRowMark_->SetAnchoredPosition(standingsRows_[static_cast<std::size_t>(playerStandingsRow)]->anchoredPosition());
}

void ResultsController::ShowLandingResult(float multiplier) {
  // What the landing pad paid, beside the headline; nothing after a race that did not land.
  if (!landingResult_) return;
  landingResult_->gameObject().SetActive(multiplier > 0.0f);
  if (multiplier > 0.0f && landingResultText_) landingResultText_->text = rk::Prefixed("x", rk::FormatGeneral(multiplier));
}

rk::Routine ResultsController::ReviveCountdown() {
  const rk::Time& time = gameObject().engine().time();
  Show(revive, true);
  float t = 0.0f;
  if (reviveBar) reviveBar->fillAmount = 1.0f;
  for (;;) {
    co_await rk::NextFrame{};
    if (t >= kReviveOffer) break;
    t += time.deltaTime;
    if (reviveBar) reviveBar->fillAmount = 1.0f - t / kReviveOffer;
  }
  Show(revive, false);
  SetContinueText("Continue");
}

void ResultsController::OnReviveClicked() {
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

void ResultsController::OnCoinMultiplierClicked() {
  if (!coinMultiplierButton->interactable) return;
  coinMultiplierButton->interactable = false;  // one tap, one video, one reward
  gameObject().engine().sdk().ShowRewardedVideo([this](bool completed) {
    if (!completed) {
      LeaveResults();
      return;
    }
    rewardedVideoCoinMultiplierWatched = true;
    Show(rewardedVideoCoinMultiplierParent, false);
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

void ResultsController::CoinMultiplierReward(float coinsBefore, float coinsAfter) {
  const rk::Vec2 at = coinMultiplierButton ? ScreenPointOf(coinMultiplierButton->transform()) : rk::Vec2(0.0f);
  if (hud_) hud_->CoinBurst(static_cast<float>(kBurstCoins), at);
  rk::Tween::Value(coinsBefore, coinsAfter, kRewardCount, [this](float v) { SetTexts(postCoinCount, rk::FormatWhole(v)); })
      .SetTarget(*this);
}

void ResultsController::OnPlayerRevived() {
  Show(postGame, true);
  if (hud_) Show(hud_->inGame, false);
}

// ---------------------------------------------------------------- leaving

void ResultsController::LeaveResults() {
  if (resultsLeft_) return;  // a second tap would ask for a second interstitial and load
  resultsLeft_ = true;
  onResultsLeft.Raise();
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->LoadLevel();
}

void ResultsController::SetContinuePulse(bool on) {
  if (continuePulse_) continuePulse_->SetEnabled(on);
}

void ResultsController::SetContinueText(const char* text) { SetTexts(postGameContinueText, text); }

}  // namespace game
