#include "game/race/CartManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/race/ABTestManager.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/race/GameState.h"
#include "game/race/LeaderCrown.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/KartUpgradeController.h"
#include "game/progression/UserProgression.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game {

void CartManager::Awake() {
  ClaimInstance(GameContext::Of(*this).cartManager);
  GameContext::Of(*this).OnOpponentKill.Clear();
  if (ABTestManager* ab = GameContext::Of(*this).CohortManager(); ab && ab->NewEnemyCount()) opponentCount = kBigFieldOpponentCount;
  GameContext::Of(*this).OnPreGame.Add(*this, [this] { OnPreGame(); });
  GameContext::Of(*this).OnGameStart.Add(*this, [this] { OnRaceStart(); });
}

void CartManager::Start() {
  // A purchase in the shop refreshes the player's kart look as it happens.
  if (userProgression) userProgression->onLookRefresh.Add(*this, [this](int stage) { ShowPlayerLooks(stage); });
}

void CartManager::ShowPlayerLooks(int stage) {
  PlayerCartController* player = playerCart.Get();
  if (!player) return;
  if (KartUpgradeController* looks = player->gameObject().GetComponentInChildren<KartUpgradeController>(true))
    looks->SetUpgradeStage(stage);
}

void CartManager::RegisterCart(Cart* cart) {
  if (!cart) return;
  if (std::find(activeCarts.begin(), activeCarts.end(), cart) != activeCarts.end()) return;
  activeCarts.emplace_back(cart);
  RegisterCartController(cart->cartController());
}

void CartManager::RegisterCartController(CartController* controller) {
  if (!controller) return;
  controller->JoinRoster(*this);
}

void CartManager::OnPreGame() {
  SpawnCarts();
  ApplySpeedUpgrade();
  if (crownTemplate) crown = gameObject().engine().Instantiate(*crownTemplate);
}

void CartManager::OnRaceStart() {
  ApplySpeedUpgrade();
  const GameState* state = GameContext::Of(*this).gameState.Get();
  const float delay = state ? static_cast<float>(state->preGameDelay) : 0.0f;
  SuperInvoke(*this, [this] { ToggleCartsActive(true, false); }, delay);
}

void CartManager::SpawnCarts() {
  rk::Engine& engine = gameObject().engine();
  // Each clone registers itself as it wakes, so the standings start as the opponents in spawn
  // order followed by the player.
  if (opponentTemplate)
    for (int i = 0; i < opponentCount; ++i) (void)engine.Instantiate(opponentTemplate->gameObject());
  if (playerTemplate) (void)engine.Instantiate(playerTemplate->gameObject());
  ToggleCartsActive(false, true);
}

void CartManager::ToggleCartsActive(bool active, bool forceKinematic) {
  std::erase_if(activeCarts, [](const rk::Ref<Cart>& c) { return !c; });
  auto held = [this](const Cart* cart) {
    return std::find(heldCarts_.begin(), heldCarts_.end(), cart) != heldCarts_.end();
  };
  if (!active) {
    // A hold stops what is racing. Before the first release every kart on the grid is racing;
    // after it, a kart that has landed or crashed is already out and is left alone, so the
    // release cannot wake it. A second hold before the release keeps what the first one stopped.
    for (const rk::Ref<Cart>& ref : activeCarts) {
      Cart* cart = ref.Get();
      const CartController* controller = cart->cartController();
      const bool racing = !everReleased_ || cart->isActive || (controller && controller->isActive);
      if (racing && !(controller && controller->landed()) && !held(cart)) heldCarts_.emplace_back(cart);
    }
  } else {
    everReleased_ = true;
    if (releaseTime_ < 0.0) releaseTime_ = gameObject().engine().time().time;
  }
  for (const rk::Ref<Cart>& ref : activeCarts)
    if (held(ref.Get())) ref->SetActive(active, forceKinematic, true);
  if (PlayerCartController* player = playerCart.Get(); player && player->cart && held(player->cart.Get()))
    player->SetControllerActive(active);
  for (const rk::Ref<OpponentCartController>& ref : opponentCarts)
    if (OpponentCartController* opponent = ref.Get(); opponent && opponent->cart && held(opponent->cart.Get()))
      opponent->SetControllerActive(active);
  if (active) heldCarts_.clear();
}

void CartManager::ApplySpeedUpgrade() {
  const float v = userProgression ? userProgression->GetUpgradeValue(UpgradeType::Speed, false) : 1.0f;
  // Everything below is set from the kart's and the camera's own values, never from what an
  // earlier run left: the roster applies the upgrade in pre-game and again at the start (a stage
  // bought in between takes the place of the old one), and the karts race at exactly the speed
  // the shop shows for the stage.
  if (CameraController* camera = GameContext::Of(*this).cameraController.Get()) camera->ScalePositionSmoothing(v * 0.95f);
  auto scale = [v](Cart& cart) { cart.acceleration = cart.initialAcceleration = v * cart.baseAcceleration; };
  if (PlayerCartController* player = playerCart.Get(); player && player->cart) scale(*player->cart);
  for (const rk::Ref<OpponentCartController>& ref : opponentCarts) {
    OpponentCartController* opponent = ref.Get();
    if (!opponent) continue;
    if (opponent->cart) scale(*opponent->cart);
    // A slower field also starts closer to the grid; a faster one keeps its start range.
    opponent->startAdvantage = opponent->authoredStartAdvantage() * (v < 1.001f ? v : 1.0f);
  }
  // The player's kart shows the look of its Speed stage.
  if (userProgression) ShowPlayerLooks(userProgression->GetUpgradeStage(UpgradeType::Speed));
  if (rk::PhysicsWorld* world = gameObject().engine().GetSystem<rk::PhysicsWorld>())
    world->SetGravity(rk::Vec3(0.0f, defaultGravity * v, 0.0f));
}

void CartManager::KillOpponent(OpponentCartController* opponent) {
  if (!opponent) return;
  Cart* cart = opponent->cart.Get();
  std::erase(opponentCarts, rk::Ref<OpponentCartController>(opponent));
  if (cart) {
    std::erase(activeCarts, rk::Ref<Cart>(cart));
    std::erase(heldCarts_, rk::Ref<Cart>(cart));
  }
  playerKills += 1;
  GameContext::Of(*this).OnOpponentKill.Raise();
  if (cart) killedOpponents.emplace_back(cart);
}

void CartManager::Update() {
  if (GameContext::Of(*this).currentGameState == EGameState::PreGame) return;
  std::erase_if(activeCarts, [](const rk::Ref<Cart>& c) { return !c; });
  if (activeCarts.empty()) return;
  SortStandings();
  if (crown)
    if (LeaderCrown* leader = crown->GetComponent<LeaderCrown>()) leader->SetTarget(*activeCarts.front());
  if (CatchupCohort()) OfferCatchups();
}

void CartManager::SortStandings() {
  auto progress = [](const rk::Ref<Cart>& c) {
    const CartController* controller = c->cartController();
    return controller ? controller->trackProgress : 0.0f;
  };
  std::sort(activeCarts.begin(), activeCarts.end(),
            [&](const rk::Ref<Cart>& a, const rk::Ref<Cart>& b) { return progress(a) > progress(b); });
}

bool CartManager::CatchupCohort() const {
  // Read every frame: a missing manager was already sent for when the scene was created.
  const ABTestManager* ab = GameContext::Of(*this).abTestManager.Get();
  return ab && (ab->NewEnemyBehavior() || ab->MediumEnemyDifficulty());
}

void CartManager::OfferCatchups() {
  PlayerCartController* player = playerCart.Get();
  if (!player || !player->cart) return;
  const auto it = std::find(activeCarts.begin(), activeCarts.end(), player->cart.Get());
  if (it == activeCarts.end()) return;
  const int place = static_cast<int>(it - activeCarts.begin());
  if (place == player->playerPlacement) return;
  // A catch-up may move a kart but never changes the standings list, so a copy is only a guard.
  const std::vector<rk::Ref<Cart>> behind(it + 1, activeCarts.end());
  for (const rk::Ref<Cart>& ref : behind) {
    if (!ref) continue;
    if (auto* opponent = rk::ComponentCast<OpponentCartController>(ref->cartController())) {
      opponent->PlayerCatchup(false);
      onCatchupOffered.Raise(*opponent);
    }
  }
  player->playerPlacement = place;
}

}  // namespace game
