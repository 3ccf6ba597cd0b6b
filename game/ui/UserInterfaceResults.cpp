/*
 * Keeps the flying-coin counter of the results. Its text is rebuilt from GameState's
 * flyingCoinsCollected at each pick-up and at the landing reward, so that total must be up to date
 * before either call; the amount passed in affects only how many coins fly.
 */
#include <cmath>

#include "engine/core/TextFormat.h"
#include "game/core/GameState.h"
#include "game/ui/ScreenChecks.h"
#include "game/ui/UserInterfaceController.h"

namespace game {

void RequireResultsElements(const InterfaceScreens&) {}

void UserInterfaceController::BindResults() {}

// Without a game state the text reads "+0". The argument is not used, so both callers get the same
// text.
void UserInterfaceController::UpdateFlyingCoinMultiplier(bool) {
  const GameState* state = GameState::Instance();
  flyingCoinsText = rk::Prefixed("+", rk::FormatWhole(state ? state->flyingCoinsCollected : 0.0f));
}

void UserInterfaceController::FlyingCoinPickup(float amount, const rk::Vec2&) {
  UpdateFlyingCoinMultiplier(false);
  // Rounds up to whole coins: 1.2 adds 2, and zero or a negative amount adds none.
  flyingCoinsFlying += amount > 0.0f ? static_cast<int>(std::ceil(amount)) : 0;
}

void UserInterfaceController::LandingReward(const rk::Vec3& screenPosition, float coinCount, float multiplier) {
  landingReward = LandingRewardShown{screenPosition, coinCount, multiplier};
  UpdateFlyingCoinMultiplier(true);
}

void UserInterfaceController::ApplyFlyingCoinMultiplier() {}
rk::Routine UserInterfaceController::LerpFlyingCoinCount(float, float) { co_return; }
void UserInterfaceController::PostGameEvaluation(bool, int) {}
void UserInterfaceController::UpdateStandings() {}
rk::Routine UserInterfaceController::ReviveCountdown() { co_return; }
void UserInterfaceController::CoinBurst(float, const rk::Vec2&) {}
void UserInterfaceController::OnPlayerRevived() {}
void UserInterfaceController::OnReviveClicked() {}
void UserInterfaceController::OnCoinMultiplierClicked() {}

}  // namespace game
