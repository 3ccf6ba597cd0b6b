#include "game/ui/UserInterfaceController.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/PreferenceStore.h"
#include "game/content/GameAssets.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"

namespace game {

namespace {

std::string Whole(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

/// prefix followed by text (appended, not concatenated: g++ 12 warns falsely on small concatenations).
std::string Prefixed(const char* prefix, const std::string& text) {
  std::string s(prefix);
  s.append(text);
  return s;
}

/// Coins of a pick-up: one for each started unit of a positive amount, none otherwise.
int CoinsOf(float amount) { return amount > 0.0f ? static_cast<int>(std::ceil(amount)) : 0; }

constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;

}  // namespace

void UserInterfaceController::Awake() {
  ClaimInstance();
  // The scene builder does not author the interface yet: its tuning comes from game.json.
  if (GameAssets::Loaded()) tutorialGlidingTimeScale = GameAssets::Get().tuning.tutorialGlidingTimeScale;
  // The kill counter follows every knock-out; the roster has emptied the list at its creation.
  CartManager::OnOpponentKill.Add(*this, [this] { UpdateKillCount(); });
}

void UserInterfaceController::Start() {
  UpdateKillCount();
  UpdateCoinCount();
}

void UserInterfaceController::Update() {
  // Test key: forget every saved value. No save follows and what is loaded stays in memory.
  rk::Engine& engine = gameObject().engine();
  if (DevKeys::enabled && engine.input().GetKeyDown(rk::Key::B)) engine.prefs().DeleteAll();
  // The kill tutorial slows the race until it is closed. Its panel and control come with the
  // screens; until then a tap anywhere closes it, as the panel's control will.
  if (tutorialKillVisible && engine.input().GetMouseButtonDown()) ToggleKillTutorial(false);
}

void UserInterfaceController::UpdateCoinCount() {
  coinCountText = Prefixed(coinPrefix ? "$" : "", Whole(GameState::coins));
}

void UserInterfaceController::UpdateKillCount() {
  const CartManager* roster = CartManager::Instance();
  killCountText = Prefixed("x", std::to_string(roster ? roster->playerKills : 0));
}

void UserInterfaceController::UpdateFlyingCoinMultiplier(bool) {
  const GameState* state = GameState::Instance();
  flyingCoinsText = Prefixed("+", Whole(state ? state->flyingCoinsCollected : 0.0f));
}

void UserInterfaceController::CoinPickup(float amount, const rk::Vec2&) {
  UpdateCoinCount();
  coinsFlying += CoinsOf(amount);
}

void UserInterfaceController::FlyingCoinPickup(float amount, const rk::Vec2&) {
  UpdateFlyingCoinMultiplier(false);
  flyingCoinsFlying += CoinsOf(amount);
}

void UserInterfaceController::PowerupPickup(const rk::SpritePtr& powerupIcon) {
  powerupIconShown = powerupIcon;
  ++powerupsShown;
}

void UserInterfaceController::OnOpponentKill(const rk::Vec3& screenPosition, float coinReward) {
  const rk::Screen& screen = gameObject().engine().screen();
  const int w = screen.width;
  const int h = screen.height;
  const float x = std::clamp(screenPosition.x, static_cast<float>(w / 10), static_cast<float>(w - w / 10));
  const float y = std::clamp(screenPosition.y, static_cast<float>(h / 10), static_cast<float>(h - h / 10));
  killPopups.push_back({rk::Vec2(x, y), Prefixed("+", Whole(coinReward))});
  CoinPickup(5.0f, rk::Vec2(x, y));
}

void UserInterfaceController::CheckKillTutorial() {
  rk::Engine& engine = gameObject().engine();
  if (engine.prefs().GetInt("tutorialKill", 0) != 0) return;
  tutorialKillVisible = true;
  engine.time().timeScale = tutorialGlidingTimeScale;
  engine.time().fixedDeltaTime = tutorialGlidingTimeScale / 60.0f;
}

void UserInterfaceController::ToggleKillTutorial(bool active) {
  rk::Engine& engine = gameObject().engine();
  engine.prefs().SetInt("tutorialKill", active ? 0 : -1);
  (void)engine.prefs().Save();
  tutorialKillVisible = active;
  if (!active) {
    engine.time().timeScale = 1.0f;
    engine.time().fixedDeltaTime = kDefaultPhysicsStep;
  }
}

void UserInterfaceController::LandingReward(const rk::Vec3& screenPosition, int coinCount, float multiplier) {
  landingReward = LandingRewardShown{screenPosition, coinCount, multiplier};
  UpdateFlyingCoinMultiplier(true);
}

void UserInterfaceController::OnLeadChanged(bool /*isPlayer*/) {}

}  // namespace game
