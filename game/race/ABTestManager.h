#pragma once
// Learns the player's experiment cohort once per app run and turns it into feature flags.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

namespace game {

class ABTestManager : public rk::Component, public SceneSingleton<ABTestManager> {
  RK_COMPONENT(ABTestManager)
 public:
  // The game's manager is GameContext::abTestManager (CohortManager() asks for "Preload" when
  // there is none).

  [[nodiscard]] bool NewRacingUtilityUnlocking() const { return newRacingUtilityUnlocking_; }
  [[nodiscard]] bool NewEnemyCount() const { return newEnemyCount_; }
  [[nodiscard]] bool NewEnemyBehavior() const { return newEnemyBehavior_; }
  [[nodiscard]] bool MediumEnemyDifficulty() const { return mediumEnemyDifficulty_; }
  [[nodiscard]] bool ReducedAdFrequency() const { return reducedAdFrequency_; }
  [[nodiscard]] bool AlteredMapOrder() const { return alteredMapOrder_; }

  void Awake() override;
  /// Reads the cohort from the publisher SDK, sets at most one flag and moves on to the race.
  void CheckPlayerCohort();

 private:
  void SetNewRacingUtilityUnlocking(bool v) { newRacingUtilityUnlocking_ = v; }
  void SetNewEnemyCount(bool v) { newEnemyCount_ = v; }
  void SetNewEnemyBehavior(bool v) { newEnemyBehavior_ = v; }
  void SetMediumEnemyDifficulty(bool v) { mediumEnemyDifficulty_ = v; }
  void SetReducedAdFrequency(bool v) { reducedAdFrequency_ = v; }
  void SetAlteredMapOrder(bool v) { alteredMapOrder_ = v; }

  std::string mainSceneName = "Main_Small";
  bool newRacingUtilityUnlocking_ = false;
  bool newEnemyCount_ = false;
  bool newEnemyBehavior_ = false;
  bool mediumEnemyDifficulty_ = false;
  bool reducedAdFrequency_ = false;
  bool alteredMapOrder_ = false;
};

}  // namespace game
