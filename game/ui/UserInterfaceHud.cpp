/*
 * Turns race events into plain values for the HUD: counter texts, numbers of flying coins, the
 * last power-up icon and the knock-out pop-ups. The coin text is read from GameState::coins rather
 * than summed here, so a caller must change the balance before it reports a pick-up.
 * OnOpponentKill ends in CoinPickup, so a knock-out refreshes that text too.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/TextFormat.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"
#include "game/ui/ScreenChecks.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

namespace {

/// Coins of a pick-up: one for each started unit of a positive amount, none otherwise.
int CoinsOf(float amount) { return amount > 0.0f ? static_cast<int>(std::ceil(amount)) : 0; }

}  // namespace

void RequireHudElements(const InterfaceScreens&) {}

void UserInterfaceController::BindHud() {}

void UserInterfaceController::UpdateHud() {}

void UserInterfaceController::PlaceKillStats() {}

// The index counts from 0: 0 gives "ST" for first place and 3 gives "TH" for fourth.
const char* UserInterfaceController::PlaceSuffix(int index) {
  switch (index) {
    case 0: return "ST";
    case 1: return "ND";
    case 2: return "RD";
    default: return "TH";
  }
}

void UserInterfaceController::OnLeadChanged(bool) {}
void UserInterfaceController::FadeTrackProgress(bool) {}
rk::Routine UserInterfaceController::DoPreRoundCountdown() { co_return; }
rk::Routine UserInterfaceController::DoPowerupPickup() { co_return; }
rk::Routine UserInterfaceController::StatsBop(Rect) { co_return; }

void UserInterfaceController::UpdateCoinCount() {
  coinCountText = rk::Prefixed(coinPrefix ? "$" : "", rk::FormatWhole(GameState::coins));
}

// Reads "x0" while there is no roster.
void UserInterfaceController::UpdateKillCount() {
  const CartManager* roster = CartManager::Instance();
  killCountText = rk::Prefixed("x", std::to_string(roster ? roster->playerKills : 0));
}

void UserInterfaceController::CoinPickup(float amount, const rk::Vec2&) {
  UpdateCoinCount();
  // A part of a coin counts as a whole one: 2.3 adds 3, and zero or less adds none.
  coinsFlying += CoinsOf(amount);
}

void UserInterfaceController::PowerupPickup(const rk::SpritePtr& icon) {
  powerupIconShown = icon;
  ++powerupsShown;
}

void UserInterfaceController::OnOpponentKill(const rk::Vec3& screenPosition, float coinReward) {
  const rk::Screen& screen = gameObject().engine().screen();
  const int w = screen.width;
  const int h = screen.height;
  // On a 1080-pixel-wide screen w / 10 is 108, so x stays within 108 to 972 and a knock-out at -50
  // shows at 108.
  const float x = std::clamp(screenPosition.x, static_cast<float>(w / 10), static_cast<float>(w - w / 10));
  const float y = std::clamp(screenPosition.y, static_cast<float>(h / 10), static_cast<float>(h - h / 10));
  killPopups.push_back({rk::Vec2(x, y), rk::Prefixed("+", rk::FormatWhole(coinReward))});
  // Five coins fly whatever the reward; only the pop-up's text shows coinReward.
  CoinPickup(5.0f, rk::Vec2(x, y));
}

}  // namespace game
