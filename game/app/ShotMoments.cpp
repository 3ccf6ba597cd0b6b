/*
 * Keeps a table of named moments, each a test on the running scene, and turns one of them into a
 * per-frame trigger for a screenshot. The tests reach the game's objects through GameContext and
 * check for null where an object may not exist yet. ShotTrigger picks its row once; the function
 * it returns waits until the row's test holds, then counts frames down to the picture. After that
 * the test is not asked again, so the moment may pass while the countdown runs.
 */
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
#include "game/core/GameContext.h"

namespace game {

namespace {

using Rect = UserInterfaceController::Rect;

bool Shown(const Rect& r) { return r && r->gameObject().activeInHierarchy(); }

UserInterfaceController* Ui(rk::Engine& engine) { return GameContext::Of(engine).userInterfaceController.Get(); }

// Null when there is no roster as well as when the roster has no player kart, so callers need one
// check.
PlayerCartController* Player(rk::Engine& engine) {
  CartManager* roster = GameContext::Of(engine).cartManager.Get();
  return roster ? roster->playerCart.Get() : nullptr;
}

bool InGame(rk::Engine& engine) { return GameContext::Of(engine).currentGameState == EGameState::InGame; }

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

// Also requires the interface, so the open steps of the settings and consent rows can use Ui
// without a check of their own: ShotTrigger runs open right after this test, in the same call.
bool PreRaceSettled(rk::Engine& engine) {
  return GameContext::Of(engine).currentGameState == EGameState::PreGame && Ui(engine) && engine.time().time >= kSettledSeconds;
}

// Built on the first call and kept for the rest of the run, which is why ShotTrigger may hold a
// pointer to a row.
const std::vector<Moment>& Moments() {
  static const std::vector<Moment> table = {
      {"pre-race", PreRaceSettled, {}},
      {"settings", PreRaceSettled, [](rk::Engine& engine) { Ui(engine)->ToggleSettings(); }},
      {"consent", PreRaceSettled, [](rk::Engine& engine) { Ui(engine)->OnPrivacyPolicyTriggered(); }},
      {"countdown", [](rk::Engine& engine) { return Ui(engine) && Shown(Ui(engine)->hud().countdown); }, {}},
      {"race", [](rk::Engine& engine) { return InGame(engine); }, {}},
      {"boost",
       [](rk::Engine& engine) {
         const PlayerCartController* p = Player(engine);
         // Fever is ruled out so that this row and the fever row cannot hold on the same frame.
         return InGame(engine) && p && p->cart && p->cart->accelerationAdditions > 0.0f && !p->feverModeActive;
       },
       {}},
      {"kill", [](rk::Engine& engine) { return InGame(engine) && GameContext::Of(engine).cartManager.Get() && GameContext::Of(engine).cartManager.Get()->playerKills > 0; }, {}},
      {"fever", [](rk::Engine& engine) { return InGame(engine) && Player(engine) && Player(engine)->feverModeActive; }, {}},
      {"rocket",
       [](rk::Engine& engine) {
         const CartManager* roster = GameContext::Of(engine).cartManager.Get();
         if (!InGame(engine) || !roster) return false;
         return std::any_of(roster->activeCarts.begin(), roster->activeCarts.end(),
                            [](const rk::Ref<Cart>& c) { return c && c->isStunnedNow(); });
       },
       {}},
      {"finish-jump", [](rk::Engine& engine) { return Player(engine) && Player(engine)->isGliding && Player(engine)->endGlideActive; }, {}},
      {"landing", [](rk::Engine& engine) { return Player(engine) && Player(engine)->landed(); }, {}},
      {"results-won", [](rk::Engine& engine) { return Ui(engine) && Shown(Ui(engine)->results().postGame) && GameContext::Of(engine).gameState.Get() && GameContext::Of(engine).gameState.Get()->postGameSuccess; }, {}},
      {"results-lost", [](rk::Engine& engine) { return Ui(engine) && Shown(Ui(engine)->results().postGame) && Shown(Ui(engine)->results().revive); }, {}},
      {"multiplier-offer", [](rk::Engine& engine) { return Ui(engine) && Shown(Ui(engine)->results().postGame) && Shown(Ui(engine)->results().rewardedVideoCoinMultiplierParent); }, {}},
      {"unlock-popup",
       [](rk::Engine& engine) {
         const UnlockObjectPopup* popup = GameContext::Of(engine).unlockObjectPopup.Get();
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
  // An unknown name gives a trigger that skips every frame and so never captures.
  if (it == t.end()) return [] { return Shot::Skip; };
  struct State {
    const Moment* moment;
    bool came = false;
    bool drew = false;  ///< the frame just run was drawn
    long long left = 0;
  };
  // Shared because copying a std::function copies its target: every copy of the trigger then
  // counts down the same state. An after of 0 or less still waits one frame, so that a frame is
  // drawn before the capture.
  auto state = std::make_shared<State>(State{&*it, false, false, std::max(after, 1LL)});
  return [&engine, state]() {
    if (!state->came) {
      if (!state->moment->holds(engine)) return Shot::Skip;
      state->came = true;
      if (state->moment->open) state->moment->open(engine);
    } else {
      // The frame on which the moment came is not counted. With after = 100 that call leaves left
      // at 100, the 40th call after it reaches 60 and asks for drawing, and the 100th reaches 0
      // and captures, with 60 draws asked for in between.
      --state->left;
    }
    if (state->left <= 0 && state->drew) return Shot::Capture;
    // Trails, particles and tags need a while drawn to look as in play.
    state->drew = state->left <= kDrawnFrames;
    return state->drew ? Shot::Draw : Shot::Skip;
  };
}

}  // namespace game
