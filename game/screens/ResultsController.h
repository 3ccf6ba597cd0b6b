#pragma once
// The results (assets/ui/results.json): the headline, the standings, the coins, kills and level
// progress of the race, the continue control, and the two offers paid by a rewarded video (the
// revive after a lost race, the coin multiplier after a won one).
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiLayout.h"
#include "game/screens/ScreenRefs.h"

namespace rk {
class Button;
}  // namespace rk

namespace game {

class Cart;
class HudController;
template <typename C>
class ScreenTable;

/// The name the results' standings show for a kart (its name tag's).
[[nodiscard]] std::string ActorNameOf(const Cart& cart);

class ResultsController : public rk::Component, public ScreenRefs {
  RK_COMPONENT(ResultsController)
 public:
  Rect postGame;
  Rect rankingsParent;
  Labels finishText;
  Label postPlace;
  Labels postCoinCount;
  Labels postKillCount;
  Image levelProgress;
  Label currentLevel;
  Label nextLevel;
  Rect postGameContinue;
  Labels postGameContinueText;
  Rect rewardedVideoCoinMultiplierParent;
  rk::Ref<rk::Button> coinMultiplierButton;
  bool rewardedVideoCoinMultiplierWatched = false;
  Rect revive;
  rk::Ref<rk::Button> reviveButton;
  Image reviveBar;
  Labels standingsNames;
  Label coinMultiplierText;  ///< the multiplier offer's label: "x" and the factor

  // What the end of this race has come to, read by the race summary.
  int playerStandingsRow = -1;  ///< the results' row lit as the player's; -1 for none
  int revivesWatched = 0;       ///< revive videos watched to the end in this race
  /// Raised once, as the results ask for the next race (continue, or a video closed early).
  rk::CallbackList<> onResultsLeft;

  /// Checks results.json at start-up; throws rk::DataError naming the file and the element.
  static void Require(const rk::UiScreen& screen);
  /// Binds the screen; `hud` pays the multiplied coins and comes back after a revive.
  void Bind(const rk::UiLayout& layout, HudController& hud);

  void PostGameEvaluation(bool sucess, int playerPosition);
  void UpdateStandings();
  rk::Routine ReviveCountdown();
  void OnPlayerRevived();

  void Start() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  static const ScreenTable<ResultsController>& Table();
  rk::Ref<HudController> hud_;
  bool reviveUsed_ = false;
  bool resultsLeft_ = false;  ///< the next race has been asked for: further taps do nothing
  rk::Ref<rk::Component> continuePulse_;  ///< the continue control's pulse, when it has one
  std::string coinMultiplierFormat_ = "x{0}";
  Rect playerRowMark_;
  std::vector<Rect> standingsRows_;  ///< the row behind each standings label
  Rect landingResult_;
  Label landingResultText_;
  void OnReviveClicked();
  void MarkPlayerRow();
  void ShowLandingResult(float multiplier);
  void OnCoinMultiplierClicked();
  void CoinMultiplierReward(float coinsBefore, float coinsAfter);
  void SetContinuePulse(bool on);
  void SetContinueText(const char* text);
  void LeaveResults();
};

}  // namespace game
