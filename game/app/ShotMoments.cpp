#include "game/app/ShotMoments.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/UnlockObjectPopup.h"

namespace game {

namespace {

using Rect = UserInterfaceController::Rect;

bool Shown(const Rect& r) { return r && r->gameObject().activeInHierarchy(); }

UserInterfaceController* Ui() { return UserInterfaceController::Instance(); }

PlayerCartController* Player() {
  CartManager* roster = CartManager::Instance();
  return roster ? roster->playerCart.Get() : nullptr;
}

bool InGame() { return GameState::currentGameState == EGameState::InGame; }

/// One moment: what must hold, and what the moment does once to bring itself about.
struct Moment {
  const char* name;
  std::function<bool(rk::Engine&)> holds;
  std::function<void(rk::Engine&)> open;  ///< may be empty
};

/// Frames drawn before the picture.
constexpr long long kDrawnFrames = 60;

/// The first pre-race screen has settled once the game has run this long (its fades done).
constexpr double kSettledSeconds = 1.0;

bool PreRaceSettled(rk::Engine& engine) {
  return GameState::currentGameState == EGameState::PreGame && Ui() && engine.time().time >= kSettledSeconds;
}

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> table = {
      {"pre-race", PreRaceSettled, {}},
      {"settings", PreRaceSettled, [](rk::Engine&) { Ui()->ToggleSettings(); }},
      {"consent", PreRaceSettled, [](rk::Engine&) { Ui()->OnPrivacyPolicyTriggered(); }},
      {"countdown", [](rk::Engine&) { return Ui() && Shown(Ui()->hud().countdown); }, {}},
      {"race", [](rk::Engine&) { return InGame(); }, {}},
      {"boost",
       [](rk::Engine&) {
         const PlayerCartController* p = Player();
         return InGame() && p && p->cart && p->cart->accelerationAdditions > 0.0f && !p->feverModeActive;
       },
       {}},
      {"kill", [](rk::Engine&) { return InGame() && CartManager::Instance() && CartManager::Instance()->playerKills > 0; }, {}},
      {"fever", [](rk::Engine&) { return InGame() && Player() && Player()->feverModeActive; }, {}},
      {"rocket",
       [](rk::Engine&) {
         const CartManager* roster = CartManager::Instance();
         if (!InGame() || !roster) return false;
         return std::any_of(roster->activeCarts.begin(), roster->activeCarts.end(),
                            [](const rk::Ref<Cart>& c) { return c && c->isStunnedNow(); });
       },
       {}},
      {"finish-jump", [](rk::Engine&) { return Player() && Player()->isGliding && Player()->endGlideActive; }, {}},
      {"landing", [](rk::Engine&) { return Player() && Player()->landed(); }, {}},
      {"results-won", [](rk::Engine&) { return Ui() && Shown(Ui()->results().postGame) && GameState::Instance() && GameState::Instance()->postGameSuccess; }, {}},
      {"results-lost", [](rk::Engine&) { return Ui() && Shown(Ui()->results().postGame) && Shown(Ui()->results().revive); }, {}},
      {"multiplier-offer", [](rk::Engine&) { return Ui() && Shown(Ui()->results().postGame) && Shown(Ui()->results().rewardedVideoCoinMultiplierParent); }, {}},
      {"unlock-popup",
       [](rk::Engine&) {
         const UnlockObjectPopup* popup = UnlockObjectPopup::Instance();
         return popup && popup->gameObject().activeInHierarchy() && popup->content && popup->content->transform().childCount() > 0;
       },
       {}},
  };
  return table;
}

}  // namespace

std::vector<std::string> ShotMomentNames() {
  std::vector<std::string> names;
  for (const Moment& m : Moments()) names.emplace_back(m.name);
  return names;
}

bool IsShotMoment(std::string_view name) {
  const auto& t = Moments();
  return std::any_of(t.begin(), t.end(), [&](const Moment& m) { return name == m.name; });
}

std::function<rk::AppOptions::Shot()> ShotTrigger(rk::Engine& engine, const std::string& name, long long after) {
  using Shot = rk::AppOptions::Shot;
  const auto& t = Moments();
  const auto it = std::find_if(t.begin(), t.end(), [&](const Moment& m) { return name == m.name; });
  if (it == t.end()) return [] { return Shot::Skip; };
  struct State {
    const Moment* moment;
    bool came = false;
    bool drew = false;  ///< the frame just run was drawn
    long long left = 0;
  };
  auto state = std::make_shared<State>(State{&*it, false, false, std::max(after, 1LL)});
  return [&engine, state]() {
    if (!state->came) {
      if (!state->moment->holds(engine)) return Shot::Skip;
      state->came = true;
      if (state->moment->open) state->moment->open(engine);
    } else {
      --state->left;
    }
    if (state->left <= 0 && state->drew) return Shot::Capture;
    // Trails, particles and tags need a while drawn to look as in play.
    state->drew = state->left <= kDrawnFrames;
    return state->drew ? Shot::Draw : Shot::Skip;
  };
}

}  // namespace game
