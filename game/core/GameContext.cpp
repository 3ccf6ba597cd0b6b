/*
 * Ties one game to its engine and makes its upgrade progression on first use.
 */
#include "game/core/GameContext.h"

#include "game/app/GameAssets.h"
#include "game/progression/UserProgression.h"
#include "game/race/ABTestManager.h"
#include "game/race/GameState.h"

namespace game {

GameContext::GameContext(rk::Engine& e) : engine(e), currentGameState(EGameState::PreGame) {
  engine.SetGame(this);
}

GameContext::~GameContext() {
  // Another game may have taken the engine's slot, and its registration must survive this one's
  // end.
  if (engine.game() == this) engine.SetGame(nullptr);
}

const GameAssets& GameContext::assets() const { return GameAssets::Get(); }

const std::shared_ptr<UserProgression>& GameContext::Progression() {
  // Until the data is loaded and holds a table, this returns null and tries again on the next
  // call.
  if (!userProgression_ && GameAssets::Loaded() && assets().userProgression) {
    userProgression_ = std::make_shared<UserProgression>(*assets().userProgression);
    userProgression_->game = this;
  }
  return userProgression_;
}

ABTestManager* GameContext::CohortManager() {
  if (ABTestManager* m = abTestManager.Get()) return m;
  engine.LoadScene("Preload");
  return nullptr;
}

}  // namespace game
