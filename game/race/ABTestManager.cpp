/*
 * Keeps one manager alive across scene loads, waits for the publisher SDK to start, then matches
 * the cohort name against a table of flag setters and loads the main scene.
 */
#include "game/race/ABTestManager.h"

#include "engine/core/Engine.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/core/GameContext.h"

namespace game {

void ABTestManager::Awake() {
  rk::Engine& engine = gameObject().engine();
  if (!ClaimInstance(GameContext::Of(*this).abTestManager)) {
    engine.Destroy(gameObject());
    return;
  }
  engine.KeepAcrossLoads(gameObject());
  // The callback may run after this component is gone, so it holds a reference it can test rather
  // than a raw this.
  rk::Ref<ABTestManager> self(this);
  engine.sdk().WhenStarted([self] {
    if (ABTestManager* m = self.Get()) m->CheckPlayerCohort();
  });
}

void ABTestManager::CheckPlayerCohort() {
  rk::Engine& engine = gameObject().engine();
  const std::string cohort = engine.sdk().cohort();
  struct Flag {
    const char* name;
    void (ABTestManager::*set)(bool);
  };
  static constexpr Flag kFlags[] = {
      {"NewRacingUtilityUnlocking", &ABTestManager::SetNewRacingUtilityUnlocking},
      {"NewEnemyCount", &ABTestManager::SetNewEnemyCount},
      {"NewEnemyBehavior", &ABTestManager::SetNewEnemyBehavior},
      {"ReducedAdFrequency", &ABTestManager::SetReducedAdFrequency},
      {"MediumEnemyDifficulty", &ABTestManager::SetMediumEnemyDifficulty},
      {"AlteredMapOrder", &ABTestManager::SetAlteredMapOrder},
  };
  for (const Flag& f : kFlags) {
    if (cohort == f.name) {
      (this->*f.set)(true);
      break;
    }
  }
  // Runs whether or not a name matched; an unlisted cohort leaves every flag at false.
  engine.LoadScene(mainSceneName);
}

}  // namespace game
