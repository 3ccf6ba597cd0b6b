#pragma once
// The race roster: spawns the field from the kart templates, holds and releases it, sorts the
// standings every frame, hands the leader's crown on, asks the opponents behind the player to
// catch up (in two cohorts), counts the player's knock-outs and scales speed and gravity by the
// Speed upgrade.
#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

namespace game {

class Cart;
class CartController;
class LeaderCrown;
class OpponentCartController;
class PlayerCartController;
class UserProgression;

/// The roster's authored values, from assets/roster.json, held by the roster as its own.
struct RosterTuning {
  float defaultGravity = -20.0f;  ///< vertical gravity before the Speed factor; negative pulls down
  int opponentCount = 7;          ///< opponents outside the cohort that races a bigger field
  void Visit(rk::FieldVisitor& v) {
    v.Field("defaultGravity", defaultGravity, {-1000.0f, 0.0f});
    v.Field("opponentCount", opponentCount, {0.0f, 63.0f});
  }
};

class CartManager : public rk::Component, public SceneSingleton<CartManager>, public RosterTuning {
  RK_COMPONENT(CartManager)
 public:
  /// Opponents in the "NewEnemyCount" cohort.
  static constexpr int kBigFieldOpponentCount = 19;

  std::shared_ptr<UserProgression> userProgression;
  rk::Ref<PlayerCartController> playerTemplate;  ///< cloned once per race
  int playerKills = 0;
  rk::Ref<OpponentCartController> opponentTemplate;  ///< cloned opponentCount times
  // OnOpponentKill, raised once per knocked-out opponent, is the game's (GameContext).
  std::vector<rk::Ref<Cart>> activeCarts;  ///< every kart still in the race, leader first
  rk::Ref<PlayerCartController> playerCart;
  std::vector<rk::Ref<OpponentCartController>> opponentCarts;  ///< still in the race, in spawn order
  std::vector<rk::Ref<Cart>> killedOpponents;                  ///< in knock-out order
  int finishedActors = 0;       ///< karts that have landed
  int playerFinishPlacing = 1;  ///< the player's place when it landed; 1 until then
  rk::Ref<rk::GameObject> crownTemplate;  ///< may be empty: then no crown is shown
  rk::Ref<rk::GameObject> crown;

  /// Called by every kart at its creation.
  void RegisterCart(Cart* cart);
  void RegisterCartController(CartController* controller);
  /// Clones the opponents, then the player, and holds them all on the grid.
  void SpawnCarts();
  /// Holds (false) every kart still racing, or releases (true) exactly the karts the last hold
  /// stopped. A kart that had landed or crashed before the hold stays as it was.
  void ToggleCartsActive(bool active, bool forceKinematic);
  /// Sets the karts' speeds (their base speed times the Speed upgrade's value), the camera
  /// smoothing, the kart looks and the world's gravity from the current Speed stage. Running it
  /// again gives the same values.
  void ApplySpeedUpgrade();
  void KillOpponent(OpponentCartController* opponent);

  /// Raised for each opponent the standings ask to catch up, after asking it (tests, tools).
  rk::CallbackList<OpponentCartController&> onCatchupOffered;

  /// Game time at which the karts were released for the race; negative until then.
  [[nodiscard]] double releaseTime() const { return releaseTime_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override {
    v("playerTemplate", playerTemplate, "opponentTemplate", opponentTemplate, "activeCarts", activeCarts,
      "playerCart", playerCart, "opponentCarts", opponentCarts, "killedOpponents", killedOpponents,
      "crownTemplate", crownTemplate, "crown", crown, "onCatchupOffered", onCatchupOffered, "heldCarts_", heldCarts_);
    RosterTuning::Visit(v);
  }

 private:
  void OnPreGame();
  void OnRaceStart();
  void ShowPlayerLooks(int stage);
  void SortStandings();
  void OfferCatchups();
  [[nodiscard]] bool CatchupCohort() const;

  std::vector<rk::Ref<Cart>> heldCarts_;  ///< the karts the last hold stopped, for the release
  bool everReleased_ = false;             ///< before the first release every kart counts as racing
  double releaseTime_ = -1.0;
};

}  // namespace game
