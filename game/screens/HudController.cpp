/*
 * Puts the state of the race on screen in two ways. Update and LateUpdate poll the carts and the
 * camera every frame for the bar, the markers, the place and the kill stats, while the other calls
 * react to single events by writing labels, cloning pop-up templates and starting routines. Bind
 * fills the element references and the tuning, and the handlers test the references they need, so
 * a missing element mostly skips its own part. Coin handlers only display: the totals in
 * GameContext and GameState must be changed before they are called, because the labels are read
 * from there.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Data.h"
#include "engine/core/TextFormat.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/core/GameContext.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/camera/CameraController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/HudController.h"
#include "game/screens/ScreenTable.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/HudSettings.h"
#include "game/screens/widgets/UIPopup.h"

namespace game {

namespace {

using rk::UiPart;

/// The camera distance at which the kill stats show at their authored size times 6.75.
constexpr float kKillStatsScaleDistance = 6.75f;
// Leaves a dead band around the middle: on a screen 1000 wide, the side changes only below 440 or
// above 560.
constexpr float kKillStatsSideSwitch = 0.06f;  ///< share of the screen's width past the middle

rk::RectTransform& RectOf(rk::Component& c) { return rk::RectTransform::Ensure(c.gameObject()); }

// Moves along x only and keeps the authored height, so both markers can share the bar's
// computation.
void SetAnchoredX(rk::Component& c, float x) {
  rk::RectTransform& r = RectOf(c);
  r.SetAnchoredPosition(rk::Vec2(x, r.anchoredPosition().y));
}

/// The first label on a pop-up or among its children.
rk::Text* FirstLabel(rk::GameObject& popup) { return popup.GetComponentInChildren<rk::Text>(true); }

constexpr float kFlyingCoinCountDown = 0.8f;  ///< seconds the flying counter takes to count down
constexpr float kPourDelay = 1.25f;           ///< from the landing to the flying coins' pour
constexpr int kPouredCoins = 8;               ///< coins that fly from the flying counter at the pour

// Searches the element and its descendants at any depth and stops at the first text found.
bool HasText(const rk::UiElement& node) {
  if (node.text) return true;
  return std::any_of(node.children.begin(), node.children.end(), HasText);
}

// The kill and landing pop-ups get their amount written into the clone's first label, so a
// template without a text would show no number.
void NeedsText(const rk::UiScreen& s, const rk::UiElement& e) {
  if (!HasText(e)) throw rk::DataError(s.file + ": " + e.name + ": expected a text on the pop-up or one of its children");
}

// Update moves the marker itself and OnLeadChanged moves its first child, so the graphic has to be
// a separate child for the two not to overwrite each other.
void NeedsChild(const rk::UiScreen& s, const rk::UiElement& e) {
  if (e.children.empty()) throw rk::DataError(s.file + ": " + e.name + ": expected at least one child (the marker's graphic)");
}

using H = HudController;

/// hud.json. The finish's flying coin counter lives here too, above the race.
const ScreenTable<H>& Table() {
  // Built once, on first use, and shared by Require, Bind and Visit, so an element added here is
  // checked, bound and visited together.
  static const auto table = ScreenTable<H>()
      .Bind("inGame", &H::inGame, UiPart::Rect, "HudSettings")
      .Bind("countdown", &H::countdown)
      .Bind("countdownText", &H::countdownText)
      .Bind("trackProgress", &H::trackProgress)
      .Bind("progress", &H::progress)
      .Bind("playerIndicator", &H::playerIndicator).Also(NeedsChild)
      .Bind("leaderIndicator", &H::leaderIndicator).Also(NeedsChild)
      .Bind("playerPosition", &H::playerPosition)
      .Optional("playerPositionBacking", &H::playerPositionBacking)
      .Bind("coins", &H::coins)
      .Numbered("coinCount", &H::coinCount)
      .Bind("kills", &H::kills)
      .Numbered("killCount", &H::killCount)
      .Bind("powerup", &H::powerup)
      .Bind("powerupIcon", &H::powerupIcon)
      .Bind("popupParent", &H::popupParent)
      .Bind("flyingCoinPanel", &H::flyingCoinPanel)
      .Bind("flyingCoin", &H::flyingCoin)
      .Numbered("flyingCoins", &H::flyingCoins)
      .Bind("flyingCoinMultiplierTarget", &H::flyingCoinMultiplierTarget)
      .Bind("killCoinPopup", &H::killCoinPopup, UiPart::Rect, "UIPopup").IsTemplate().Also(NeedsText)
      .Bind("landingRewardPopup", &H::landingRewardPopup, UiPart::Rect, "UIPopup").IsTemplate().Also(NeedsText)
      .Bind("coinPickupTemplate", &H::coinPickupTemplate, UiPart::Image, "CoinPickup").IsTemplate()
      .Bind("coinBurstPickupTemplate", &H::coinBurstPickupTemplate, UiPart::Image, "CoinPickup").IsTemplate();
  return table;
}

}  // namespace

void HudController::Require(const rk::UiScreen& screen) { Table().Require(screen); }

void HudController::Bind(const rk::UiLayout& layout) {
  Table().BindAll(*this, layout);
  // The cast limits the assignment to the HudTuning base, so the references bound just before and
  // the private state stay as they are.
  static_cast<HudTuning&>(*this) = layout.Get<HudSettings>("inGame").tuning;
}

void HudController::Visit(rk::FieldVisitor& v) {
  Table().Visit(*this, v);
  // The routine handle has no element in the table, so it has to be visited by hand.
  v("activePowerupCoroutine_", activePowerupCoroutine_);
}

void HudController::Update() {
  // Outside InGame the bar, the markers and the place keep the values of the last frame that was
  // in it.
  if (GameContext::Of(*this).currentGameState != EGameState::InGame) return;
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  const PlayerCartController* player = roster ? roster->playerCart.Get() : nullptr;
  if (!player || !progress || !playerIndicator || !leaderIndicator || !playerPosition) return;

  progress->fillAmount = std::clamp(player->trackProgress, 0.0f, 1.0f);
  rk::RectTransform& bar = RectOf(*progress);
  const rk::RectTransform* frame = bar.parentRect();
  const float w = frame ? frame->rect().width : 0.0f;
  // The markers run from half the frame's width left of the bar's anchored x. With x at 0 and a
  // width of 400, left is -200, and a progress of 0.25 puts a marker at -100.
  const float left = bar.anchoredPosition().x - w / 2.0f;
  SetAnchoredX(*playerIndicator, left + progress->fillAmount * w);

  // The list is read as the standings, with the leader in front. Without a cart or controller
  // there, the leader's marker stays where it was.
  if (!roster->activeCarts.empty() && roster->activeCarts.front()) {
    if (const CartController* leader = roster->activeCarts.front()->cartController())
      SetAnchoredX(*leaderIndicator, left + std::clamp(leader->trackProgress, 0.0f, 1.0f) * w);
  }

  int place = -1;
  // The index in the standings counts from 0, so the second cart has index 1 and shows as place 2
  // with "ND".
  for (std::size_t i = 0; i < roster->activeCarts.size(); ++i)
    if (roster->activeCarts[i] == player->cart) place = static_cast<int>(i);
  playerPosition->text = rk::Format(playerPositionFormatting, {std::to_string(place + 1), PlaceSuffix(place)});
}

void HudController::LateUpdate() {
  const rk::Camera* camera = GameContext::Of(*this).camera.Get();
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  const PlayerCartController* player = roster ? roster->playerCart.Get() : nullptr;
  const Cart* cart = player ? player->cart.Get() : nullptr;
  if (!kills || !camera || !cart || !cart->cartVisuals) return;
  const rk::Vec3 body = cart->cartVisuals->transform().position();
  // Beside the player's "YOU" tag, on its side away from the middle of the screen, where the
  // road and the karts in front are; it changes sides only once the kart is well over.
  const float width = static_cast<float>(gameObject().engine().screen().width);
  const float kartX = camera->WorldToScreenPoint(body).x;
  // Between the two limits neither test holds and the side of the previous frame is kept, so a
  // kart swaying near the middle doesn't make the stats jump.
  if (kartX < width * (0.5f - kKillStatsSideSwitch)) killStatsSide_ = -1.0f;
  if (kartX > width * (0.5f + kKillStatsSideSwitch)) killStatsSide_ = 1.0f;
  // The camera's own right vector keeps the offset sideways on the screen whichever way the camera
  // is turned.
  const rk::Vec3 right = camera->transform().rotation() * rk::Vec::Right;
  const float d = rk::Distance(camera->transform().position(), body);
  // The scale falls with the distance: 1 at 6.75 units and 0.5 at 13.5. It has to be set before
  // the width is measured below, which reads the resulting scale.
  kills->transform().SetLocalScale(rk::Vec3(kKillStatsScaleDistance / d));
  const float w = kills->rect().width * kills->transform().lossyScale().x;
  auto beside = [&](float side) {
    return camera->WorldToScreenPoint(body + rk::Vec3(0.0f, killStatsHeightOffset, 0.0f) +
                                      right * (killStatsSideOffset * side));
  };
  // The point is the edge nearest the kart, and the block extends from it by its full width, away
  // from the kart. This relies on the pivot set at the end.
  auto fits = [&](const rk::Vec3& p, float side) { return side > 0.0f ? p.x + w <= width : p.x - w >= 0.0f; };
  // Along an edge it goes to the other side when there is room there, else it is kept whole
  // on the screen.
  float side = killStatsSide_;
  rk::Vec3 at = beside(side);
  // Only this frame's side is swapped. killStatsSide_ is left alone, so the stats return to their
  // usual side as soon as they fit there again.
  if (!fits(at, side) && fits(beside(-side), -side)) {
    side = -side;
    at = beside(side);
  }
  // On a screen 1000 wide, a block 200 wide has its left edge held at 800 or less on the right
  // side, and its right edge at 200 or more on the left.
  if (side > 0.0f) at.x = std::min(at.x, width - w);
  else at.x = std::max(at.x, w);
  // The pivot goes on the edge facing the kart, which makes the position the start of the block
  // and matches the room test above.
  kills->SetPivot(rk::Vec2(side > 0.0f ? 0.0f : 1.0f, 0.5f));
  kills->transform().SetPosition(at);
}

const char* HudController::PlaceSuffix(int index) {
  switch (index) {
    case 0: return "ST";
    case 1: return "ND";
    case 2: return "RD";
    default: return "TH";
  }
}

// With 4 steps the texts are 3, 2, 1 and "Go!"; with 3 steps they are 2, 1 and "Go!".
std::string HudController::CountdownText(int step, int steps) {
  // The karts go when the delay is over, at the start of the last step.
  const int secondsLeft = steps - 1 - step;
  return secondsLeft > 0 ? std::to_string(secondsLeft) : std::string("Go!");
}

// When the player leads, Update puts both markers at the same x. The leader's graphic is then
// raised and shrunk so that it can be told from the player's, and it goes back to its normal
// height and size when another cart leads.
void HudController::OnLeadChanged(bool isPlayer) {
  if (!leaderIndicator || !playerIndicator) return;
  rk::Transform& marker = leaderIndicator->transform();
  rk::Transform& player = playerIndicator->transform();
  if (marker.childCount() == 0 || player.childCount() == 0) return;
  rk::Transform& g = marker.GetChild(0);
  // Taking the x of the player's graphic lines the two graphics up when their markers coincide.
  const float x = player.GetChild(0).localPosition().x;
  g.SetLocalPosition(rk::Vec3(x, isPlayer ? 95.0f : 60.7f, 0.0f));
  g.SetLocalScale(rk::Vec3(isPlayer ? 0.65f : 1.0f));
}

void HudController::FadeTrackProgress(bool fadeIn) {
  if (!trackProgress) return;
  (void)rk::Tween::Complete(*trackProgress, false);
  (void)rk::Tween::Fade(*trackProgress, fadeIn ? 1.0f : 0.0f, 1.0f);
}

rk::Routine HudController::DoPreRoundCountdown() {
  if (!countdown || !countdownText) co_return;
  rk::Engine& engine = gameObject().engine();
  // Read once before the loop, so every frame scales the same base size instead of the size the
  // previous frame left.
  const float startSize = countdownText->fontSize;
  countdown->gameObject().SetActive(true);
  // One second per step on one clock from the start, the way the karts' release is timed (a
  // wait of the delay in game seconds), so "Go!" shows in the very frame they go. Each step's
  // font-size curve runs from 0 at the second it starts.
  const double start = engine.time().time;
  const int steps = countdownDuration;
  int shown = -1;
  while (true) {
    const double now = engine.time().time;
    // The label is tested again after each wait because it can go while the routine sleeps. With a
    // duration of 0 the loop ends before any text is shown.
    if (now >= start + steps || !countdownText) break;
    int step = 0;
    while (step + 1 < steps && now >= start + (step + 1)) ++step;
    // The text is written only when the step changes. After a long frame the step can jump, so 2.3
    // seconds in shows step 2 at once, even if step 1 was never drawn.
    if (step != shown) {
      shown = step;
      countdownText->text = CountdownText(step, steps);
    }
    // Subtracting the step restarts the curve each second: 1.4 seconds in is step 1, read at 0.4.
    countdownText->fontSize = startSize * countdownTransition.Evaluate(static_cast<float>(now - start - step));
    co_await rk::NextFrame{};
  }
  if (countdown) countdown->gameObject().SetActive(false);
}

void HudController::PowerupPickup(const rk::SpritePtr& icon) {
  // Counted before the element check, so the total is right even when there is no display to show.
  ++powerupPickups_;
  if (!powerup || !powerupIcon) return;
  powerupIcon->sprite = icon;
  // An earlier display still running would hide the icon at its own end, cutting the new one
  // short, so it is stopped first.
  if (activePowerupCoroutine_) StopRoutine(activePowerupCoroutine_);
  activePowerupCoroutine_ = StartRoutine(DoPowerupPickup());
}

// Not a coroutine itself: it shows the display at the moment of the call and hands back the
// routine that animates it. It needs powerup to be bound, which PowerupPickup checks.
rk::Routine HudController::DoPowerupPickup() {
  const Rect display = powerup;
  display->gameObject().SetActive(true);
  return ScaleAlongCurve(display, display->transform().localScale(), powerupDisplayScale, powerupDisplayDuration,
                         [this, display] {
                           display->gameObject().SetActive(false);
                           // Cleared at the end so that the next pickup doesn't try to stop a
                           // finished routine.
                           activePowerupCoroutine_ = {};
                         });
}

// The resting scale is a fixed 1 rather than the current scale, so bops that overlap on one target
// still end at the normal size.
rk::Routine HudController::StatsBop(Rect targetRect) {
  return ScaleAlongCurve(std::move(targetRect), rk::Vec3(1.0f), statsBopScale, statsBopDuration, {});
}

// The curve is held by reference across frames, so it must outlive the routine; the callers here
// pass members of the tuning. An empty target ends it at once without running done.
rk::Routine HudController::ScaleAlongCurve(Rect target, rk::Vec3 rest, const rk::Curve& curve, float duration,
                                           std::function<void()> done) {
  if (!target) co_return;
  rk::Engine& engine = gameObject().engine();
  float t = 0.0f;
  while (true) {
    target->transform().SetLocalScale(rest * curve.Evaluate(t / duration));
    co_await rk::NextFrame{};
    if (!target) co_return;
    // Tested after the wait, so the step that reaches the duration is still drawn for one frame
    // before the target goes back to rest.
    if (t >= duration) break;
    t += engine.time().deltaTime;
  }
  target->transform().SetLocalScale(rest);
  if (done) done();
}

void HudController::UpdateCoinCount() {
  SetTexts(coinCount, rk::Prefixed(coinPrefix ? "$" : "", rk::FormatWhole(GameContext::Of(*this).coins)));
}

void HudController::UpdateKillCount() {
  // With no cart manager the counter reads "x0".
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  SetTexts(killCount, rk::Prefixed("x", std::to_string(roster ? roster->playerKills : 0)));
}

void HudController::OnOpponentKill(const rk::Vec3& screenPosition, float coinReward) {
  const rk::Screen& screen = gameObject().engine().screen();
  const int w = screen.width;
  const int h = screen.height;
  // Keeps the pop-up and the coins' start a tenth of the screen away from the edges: on a width of
  // 1920, x stays within 192 and 1728.
  const float x = std::clamp(screenPosition.x, static_cast<float>(w / 10), static_cast<float>(w - w / 10));
  const float y = std::clamp(screenPosition.y, static_cast<float>(h / 10), static_cast<float>(h - h / 10));
  if (killCoinPopup) {
    rk::GameObject& clone = gameObject().engine().Instantiate(killCoinPopup->gameObject());
    clone.GetComponent<UIPopup>()->screenPosition = rk::Vec2(x, y);
    if (rk::Text* label = FirstLabel(clone)) label->text = rk::Prefixed("+", rk::FormatWhole(coinReward));
  }
  // The number of coins is fixed and doesn't follow coinReward, which appears only in the pop-up's
  // text.
  CoinPickup(5.0f, rk::Vec2(x, y));
}

void HudController::CoinPickup(float amount, const rk::Vec2& screenPosition) {
  // Comes before the template check, so the balance is refreshed even when no coin can fly.
  UpdateCoinCount();
  if (!coinPickupTemplate || coinCount.empty()) return;
  // One coin for each started unit: 2.5 sends three, 0 none. The first waits the zero delay.
  for (int i = 0; static_cast<float>(i) < amount; ++i) {
    // The launches are spread by coinPickupRate: at 0.1, three coins leave at 0, 0.1 and 0.2
    // seconds. The elements are tested again at launch because they may have gone during the
    // delay.
    SuperInvoke(*this, [this, screenPosition] {
      if (coinPickupTemplate && !coinCount.empty() && coinCount.front())
        SpawnCoin(*coinPickupTemplate, screenPosition, RectOf(*coinCount.front()), coins);
    }, static_cast<float>(i) * coinPickupRate);
  }
}

// The type is written game::CoinPickup because inside the class the plain name means the method.
void HudController::SpawnCoin(const game::CoinPickup& coinTemplate, const rk::Vec2& screenPosition,
                                        Rect target, Rect bopTarget) {
  rk::Engine& engine = gameObject().engine();
  const rk::GameObject& original = coinTemplate.gameObject();
  rk::GameObject& clone = engine.Instantiate(original);
  clone.transform().SetPosition(rk::Vec3(screenPosition.x, screenPosition.y, 0.0f));
  if (popupParent) {
    clone.transform().SetParent(&popupParent->transform(), true);
    clone.transform().SetSiblingIndex(0);  // beneath the other pop-ups
  }
  // Set after the parent, so that attaching the coin to the pop-up layer can't alter the
  // template's local scale.
  clone.transform().SetLocalScale(original.transform().localScale());
  game::CoinPickup& coin = *clone.GetComponent<game::CoinPickup>();
  coin.target = target;
  // The bop is timed from the coin's own duration, not signalled by the coin. If the target has
  // gone by then, the routine ends without doing anything.
  SuperInvoke(*this, [this, bopTarget] { StartRoutine(StatsBop(bopTarget)); }, coin.duration);
}

// ---------------------------------------------------------------- flying coins and the landing

void HudController::UpdateFlyingCoinMultiplier(bool bop) {
  // Shows the collected flying total, not the multiplier itself; without a game state it is 0.
  const GameState* state = GameContext::Of(*this).gameState.Get();
  SetTexts(flyingCoins, rk::Prefixed("+", rk::FormatWhole(state ? state->flyingCoinsCollected : 0.0f)));
  if (bop && flyingCoinPanel) StartRoutine(StatsBop(flyingCoinPanel));
}

// Works like CoinPickup, but the flying panel is both where the coins land and what bops, and the
// main balance isn't touched.
void HudController::FlyingCoinPickup(float amount, const rk::Vec2& screenPosition) {
  UpdateFlyingCoinMultiplier(false);
  for (int i = 0; static_cast<float>(i) < amount; ++i) {
    SuperInvoke(*this, [this, screenPosition] {
      if (coinPickupTemplate && popupParent && flyingCoinPanel)
        SpawnCoin(*coinPickupTemplate, screenPosition, flyingCoinPanel, flyingCoinPanel);
    }, static_cast<float>(i) * coinPickupRate);
  }
}

// Shows the already multiplied total with a bop, then the multiplier in a pop-up, and last
// schedules the pour into the coin counter.
void HudController::LandingReward(const rk::Vec3&, float, float multiplier) {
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

// Does no multiplying: after the delay it sends coins to the main counter and runs the flying
// counter down to 0.
void HudController::ApplyFlyingCoinMultiplier() {
  SuperInvoke(*this, [this] {
    // Read when the delay ends rather than when it starts, so the countdown begins at the total of
    // that moment.
    const GameState* state = GameContext::Of(*this).gameState.Get();
    const float flying = state ? state->flyingCoinsCollected : 0.0f;
    // With nothing collected no coins are poured, but the countdown still runs and leaves "+0".
    if (flying > 0.0f) {
      const rk::Vec2 from = flyingCoin ? ScreenPointOf(flyingCoin->transform()) : rk::Vec2(0.0f);
      CoinPickup(static_cast<float>(kPouredCoins), from);
    }
    StartRoutine(LerpFlyingCoinCount(flying, 0.0f));
  }, kPourDelay);
}

rk::Routine HudController::LerpFlyingCoinCount(float current, float target) {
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
  // Writes the target itself, so the last number doesn't depend on the interpolation's rounding.
  SetTexts(flyingCoins, rk::Prefixed("+", rk::FormatWhole(target)));
}

// Creates all its coins in the same frame, where CoinPickup sends them one after another.
void HudController::CoinBurst(float amount, const rk::Vec2& screenPosition) {
  if (!coinBurstPickupTemplate || !popupParent) return;
  for (int i = 0; static_cast<float>(i) < amount; ++i) {
    rk::GameObject& coin = gameObject().engine().Instantiate(coinBurstPickupTemplate->gameObject());
    coin.transform().SetPosition(rk::Vec3(screenPosition.x, screenPosition.y, 0.0f));
    coin.transform().SetParent(&popupParent->transform(), true);
    coin.transform().SetAsFirstSibling();
    if (coinPickupTemplate) coin.transform().SetLocalScale(coinPickupTemplate->transform().localScale());
    game::CoinPickup* pickup = coin.GetComponent<game::CoinPickup>();
    if (!pickup) continue;
    // Each coin gets its own rectangle as its target, so it isn't sent to the counter.
    pickup->target = coin.GetComponent<rk::RectTransform>();
    // The balance is refreshed only when a coin's time is over, unlike in CoinPickup, so the new
    // amount appears together with the bop.
    SuperInvoke(*this, [this] {
      if (coins) StartRoutine(StatsBop(coins));
      UpdateCoinCount();
    }, pickup->duration);
  }
}

}  // namespace game
