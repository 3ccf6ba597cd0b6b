// The end of a race on the real screens: the flying-coin counter and the landing reward, the
// results (level progress, standings), the revive offer and the coin multiplier offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "engine/core/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "tests/game/TheGame.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/UIPopup.h"

namespace game::test {
namespace {

/// Holds every rewarded video open until the test closes it, as a player watching would.
struct HeldVideos : rk::AdPresenter {
  std::vector<std::function<void(bool)>> open;
  void ShowInterstitial(std::function<void()> closed) override { closed(); }
  void ShowRewardedVideo(std::function<void(bool)> finished) override { open.push_back(std::move(finished)); }
  void SetBannerVisible(bool) override {}
  void CloseAll(bool watched) {
    auto videos = std::move(open);
    open.clear();
    for (auto& v : videos) v(watched);
  }
};

struct Results : GameFixture {
  explicit Results(std::optional<std::string> cohort = std::nullopt) : GameFixture(std::move(cohort)) {
    StartRace();
    ui = TheGame().userInterfaceController.Get();
    state = TheGame().gameState.Get();
    roster = TheGame().cartManager.Get();
  }

  [[nodiscard]] static bool Shown(const UserInterfaceController::Rect& r) {
    return r && r->gameObject().activeInHierarchy();
  }
  [[nodiscard]] int Videos() const {
    int n = 0;
    for (const std::string& e : sdk->events()) n += e.find("\"rewarded_video\"") != std::string::npos;
    return n;
  }
  /// Starts the race and waits for the karts' release.
  void Race() {
    state->StartGame();
    Frames(state->preGameDelay * 60 + 5);
    ASSERT_EQ(TheGame().currentGameState, EGameState::InGame);
  }
  /// Ends the race, won or lost, and waits for the results to open (3 s after a landing, 1 s
  /// after a failure).
  void End(bool won) {
    state->postGameSuccess = won;
    GameState::SetGameState(TheGame(), EGameState::EndGame);
    // The results open 3 s after a landing and 1 s after a failure: stop on the frame they do.
    for (int i = 0; i < (won ? 200 : 80) && !Shown(ui->results().postGame); ++i) Frames(1);
    ASSERT_TRUE(Shown(ui->results().postGame));
  }

  UserInterfaceController* ui = nullptr;
  GameState* state = nullptr;
  CartManager* roster = nullptr;
};

TEST(ResultsTest, LevelProgressShowsTheGroupOfFiveAndAFullBarAtItsEdge) {
  struct Row {
    int level;  ///< GameState.level as the results are built (a win has raised it already)
    bool won;
    float fill;
    const char* current;
    const char* next;
  };
  Results f;
  for (const Row& r : {Row{5, true, 1.0f, "2", "3"}, Row{3, false, 0.6f, "1", "2"}, Row{0, false, 1.0f, "1", "2"},
                       Row{9, true, 0.8f, "2", "3"}}) {
    TheGame().level = r.level;
    f.ui->results().PostGameEvaluation(r.won, 0);
    EXPECT_FLOAT_EQ(f.ui->results().levelProgress->fillAmount, r.fill) << "level " << r.level;
    EXPECT_EQ(f.ui->results().currentLevel->text, r.current) << "level " << r.level;
    EXPECT_EQ(f.ui->results().nextLevel->text, r.next) << "level " << r.level;
    ASSERT_FALSE(f.ui->results().finishText.empty());
    EXPECT_EQ(f.ui->results().finishText[0]->text, r.won ? "Finish!" : "Unlucky!");
    EXPECT_EQ(f.ui->results().rankingsParent->gameObject().activeSelf(), r.won);
    EXPECT_EQ(f.ui->results().postPlace->gameObject().activeSelf(), !r.won);
  }
  TheGame().level = 0;
}

TEST(ResultsTest, StandingsListRacersThenTheKnockedOutInOrderAsFarAsTheLabelsGo) {
  // The big field: twenty karts, more than the results have labels for.
  Results f("NewEnemyCount");
  std::vector<rk::Ref<Cart>> all = f.roster->activeCarts;
  ASSERT_EQ(all.size(), 20u);
  const std::size_t labels = f.ui->results().standingsNames.size();
  ASSERT_GE(labels, 8u);
  ASSERT_LT(labels, all.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i]->gameObject().name = rk::Prefixed("Racer ", std::to_string(i));

  struct Row {
    std::size_t racing, out;
  };
  const std::string kBlank("-");  // what an unused label reads here
  // Every kart racing; then six racing and three out (with eight labels: the third one out is
  // not listed); then fewer karts than labels, whose last labels keep what they had.
  for (const Row& r : {Row{20, 0}, Row{6, 3}, Row{2, 1}}) {
    for (const auto& label : f.ui->results().standingsNames) label->text = kBlank;
    f.roster->activeCarts.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(r.racing));
    f.roster->killedOpponents.assign(all.begin() + static_cast<std::ptrdiff_t>(r.racing),
                                     all.begin() + static_cast<std::ptrdiff_t>(r.racing + r.out));
    f.ui->results().UpdateStandings();
    for (std::size_t k = 0; k < labels; ++k) {
      std::string want = kBlank;
      if (k < r.racing + r.out) want = ActorNameOf(*all[k]);
      EXPECT_EQ(f.ui->results().standingsNames[k]->text, want) << r.racing << " racing, " << r.out << " out, label " << k;
    }
  }
  // The player reads its fixed name wherever it stands.
  f.roster->activeCarts = all;
  f.ui->results().UpdateStandings();
  const auto at = std::find(all.begin(), all.end(), f.roster->playerCart->cart);
  ASSERT_NE(at, all.end());
  if (static_cast<std::size_t>(at - all.begin()) < labels) {
    EXPECT_EQ(f.ui->results().standingsNames[static_cast<std::size_t>(at - all.begin())]->text, "YOU");
  }
  EXPECT_EQ(ActorNameOf(*f.roster->playerCart->cart), "YOU");
}

TEST(ResultsTest, ThePlayersOwnRowIsLitWhereverItStandsAndNoneWhenItIsNotListed) {
  Results f("NewEnemyCount");
  std::vector<rk::Ref<Cart>> all = f.roster->activeCarts;
  const rk::Ref<Cart> mine = f.roster->playerCart->cart;
  std::erase(all, mine);
  const rk::UiLayout& r = f.ui->resultsScreen();
  rk::RectTransform& mark = r.Rect("playerRowMark");
  const std::size_t labels = f.ui->results().standingsNames.size();
  for (std::size_t place : {std::size_t{0}, std::size_t{3}, labels - 1, labels + 2}) {
    std::vector<rk::Ref<Cart>> order = all;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), mine);
    f.roster->activeCarts = order;
    f.ui->results().UpdateStandings();
    if (place < labels) {
      EXPECT_EQ(f.ui->results().playerStandingsRow, static_cast<int>(place));
      EXPECT_TRUE(mark.gameObject().activeSelf()) << place;
      EXPECT_EQ(mark.anchoredPosition(), r.Rect("rowStandings" + std::to_string(place)).anchoredPosition()) << place;
    } else {
      EXPECT_EQ(f.ui->results().playerStandingsRow, -1);
      EXPECT_FALSE(mark.gameObject().activeSelf()) << "the player's place is past the last row";
    }
  }
}

TEST(ResultsTest, ALostRaceOffersOneReviveWhoseBarDrainsWithNoThanksAfterTwoAndAHalfSeconds) {
  Results f;
  f.Race();
  f.End(false);
  EXPECT_EQ(f.ui->results().postPlace->text, "Disqualified!");
  EXPECT_TRUE(Results::Shown(f.ui->results().revive));
  EXPECT_FALSE(Results::Shown(f.ui->results().postGameContinue)) << "the offer comes first";
  EXPECT_FALSE(Results::Shown(f.ui->results().rewardedVideoCoinMultiplierParent));
  f.Frames(90);  // 1.5 s into the offer's 6
  EXPECT_NEAR(f.ui->results().reviveBar->fillAmount, 0.75f, 0.02f);
  EXPECT_FALSE(Results::Shown(f.ui->results().postGameContinue));
  f.Frames(75);  // past 2.5 s
  EXPECT_TRUE(Results::Shown(f.ui->results().postGameContinue));
  EXPECT_EQ(f.ui->results().postGameContinueText[0]->text, "No Thanks");
  f.Frames(220);  // past 6 s: the offer closes
  EXPECT_FALSE(Results::Shown(f.ui->results().revive));
  EXPECT_EQ(f.ui->results().postGameContinueText[0]->text, "Continue");
}

TEST(ResultsTest, AfterARevivedRaceThereIsNoSecondReviveAndNoMultiplierOffer) {
  for (const bool winsAfter : {false, true}) {
    Results f;
    f.Race();
    f.End(false);
    ASSERT_TRUE(Results::Shown(f.ui->results().revive));
    f.ui->results().reviveButton->Press();
    EXPECT_EQ(f.ui->results().revivesWatched, 1);
    EXPECT_EQ(TheGame().currentGameState, EGameState::InGame) << "revived";
    f.Frames(5);
    EXPECT_FALSE(Results::Shown(f.ui->results().postGame));
    f.End(winsAfter);
    EXPECT_FALSE(Results::Shown(f.ui->results().revive)) << "wins after: " << winsAfter;
    EXPECT_TRUE(Results::Shown(f.ui->results().postGameContinue));
    EXPECT_FALSE(Results::Shown(f.ui->results().rewardedVideoCoinMultiplierParent)) << "wins after: " << winsAfter;
    EXPECT_EQ(f.ui->results().postPlace->gameObject().activeSelf(), !winsAfter);
    if (!winsAfter) {
      EXPECT_EQ(f.ui->results().postPlace->text, "Disqualified!");
    }
    EXPECT_EQ(f.Videos(), 1);
  }
}

TEST(ResultsTest, ADoubleTapOnAnOfferAsksForOneVideoAndPaysOnce) {
  Results f;
  HeldVideos videos;
  f.sdk->SetPresenter(&videos);
  f.Race();
  // The revive: two taps while the video plays, then it ends.
  f.End(false);
  f.ui->results().reviveButton->Press();
  f.ui->results().reviveButton->Press();
  EXPECT_EQ(f.Videos(), 1);
  ASSERT_EQ(videos.open.size(), 1u);
  videos.CloseAll(true);
  EXPECT_EQ(f.ui->results().revivesWatched, 1);

  // The multiplier: 30 coins at x3 pay 60 once, not 60 and then 180.
  f.state->coinsCollectedThisRound = 30.0f;
  TheGame().coins = 30.0f;
  f.state->rewardedVideoCoinMultiplier = 3;
  f.ui->results().PostGameEvaluation(true, 0);
  f.ui->StopAllRoutines();
  f.ui->results().StopAllRoutines();
  // The revive was used in this race, so no offer shows; offer it again as a fresh race would.
  f.ui->results().postGame->gameObject().SetActive(true);
  f.ui->results().rewardedVideoCoinMultiplierParent->gameObject().SetActive(true);
  f.ui->results().coinMultiplierButton->interactable = true;
  f.ui->results().coinMultiplierButton->Press();
  f.ui->results().coinMultiplierButton->Press();
  EXPECT_EQ(f.Videos(), 2);
  videos.CloseAll(true);
  EXPECT_FLOAT_EQ(TheGame().coins, 90.0f);
  EXPECT_FLOAT_EQ(f.state->coinsCollectedThisRound, 90.0f);
  f.sdk->SetPresenter(nullptr);
}

TEST(ResultsTest, TheMultiplierPaysAndSavesAtTheVideosEndAndTheCountRunsFromThirtyToNinety) {
  Results f;
  f.Race();
  f.End(true);
  // The race's coins as the results are built (the karts are still driving on behind them).
  f.state->coinsCollectedThisRound = 30.0f;
  TheGame().coins = 130.0f;
  f.state->rewardedVideoCoinMultiplier = 3;
  f.ui->results().PostGameEvaluation(true, 0);
  ASSERT_TRUE(Results::Shown(f.ui->results().rewardedVideoCoinMultiplierParent));
  EXPECT_EQ(f.ui->results().coinMultiplierText->text.find("x3"), f.ui->results().coinMultiplierText->text.find('x'));
  EXPECT_EQ(f.ui->results().postCoinCount[0]->text, "30");
  f.ui->results().coinMultiplierButton->Press();  // the local videos end at once
  // Paid and saved now: a continue straight away cannot drop them.
  EXPECT_FLOAT_EQ(TheGame().coins, 190.0f);
  EXPECT_FLOAT_EQ(f.state->coinsCollectedThisRound, 90.0f);
  EXPECT_FLOAT_EQ(f.prefs().GetFloat("coins", 0.0f), 190.0f);
  EXPECT_TRUE(f.ui->results().rewardedVideoCoinMultiplierWatched);
  EXPECT_FALSE(Results::Shown(f.ui->results().rewardedVideoCoinMultiplierParent));
  EXPECT_EQ(f.ui->results().postCoinCount[0]->text, "30") << "the count waits for its animation";
  f.Frames(12 + 30);  // 0.2 s, then half of the count's second
  const int midway = std::stoi(f.ui->results().postCoinCount[0]->text);
  EXPECT_GT(midway, 30);
  EXPECT_LT(midway, 90);
  f.Frames(40);
  EXPECT_EQ(f.ui->results().postCoinCount[0]->text, "90");
}

TEST(ResultsTest, TheLandingPoursTheFlyingCoinsOnlyWhenThereAreAny) {
  for (const float flying : {0.0f, 40.0f}) {
    Results f;
    f.Race();
    f.state->flyingCoinsCollected = flying;
    auto flyingCoins = [&f] { return f.engine.FindObjectsOfType<CoinPickup>().size(); };
    f.ui->LandingReward(rk::Vec3(0.0f), 0.0f, 2.0f);
    ASSERT_FALSE(f.ui->hud().flyingCoins.empty());
    EXPECT_EQ(f.ui->hud().flyingCoins[0]->text, flying > 0.0f ? "+40" : "+0");
    f.Frames(74);  // the pour comes 1.25 s after the landing
    EXPECT_EQ(flyingCoins(), 0u) << "not poured yet";
    std::size_t most = 0;  // the eight leave one after another
    for (int i = 0; i < 32; ++i) {
      f.Frames(1);
      most = std::max(most, flyingCoins());
    }
    EXPECT_EQ(most, flying > 0.0f ? 8u : 0u) << "flying " << flying;
    // Now a little over half-way through the 0.8 s count-down.
    if (flying > 0.0f) {
      const int midway = std::atoi(f.ui->hud().flyingCoins[0]->text.c_str() + 1);
      EXPECT_GT(midway, 0);
      EXPECT_LT(midway, 40);
    }
    f.Frames(30);
    EXPECT_EQ(f.ui->hud().flyingCoins[0]->text, "+0");
    EXPECT_FLOAT_EQ(f.state->flyingCoinsCollected, flying) << "the total itself stays";
  }
}

TEST(ResultsTest, TheLandingPopupReadsTheMultiplierInItsShortestForm) {
  Results f;
  if (!f.ui->hud().landingRewardPopup) GTEST_SKIP() << "the HUD screen has no landing pop-up template yet";
  struct Row {
    float multiplier;
    const char* text;
  };
  for (const Row& r : {Row{1.5f, "x1.5"}, Row{2.0f, "x2"}, Row{0.1f, "x0.1"}}) {
    f.ui->LandingReward(rk::Vec3(0.0f), 0.0f, r.multiplier);
    const UIPopup* shown = nullptr;
    for (const auto& o : f.engine.objects())
      if (!o->isTemplate() && o->GetComponent<UIPopup>() && !o->isDestroying()) shown = o->GetComponent<UIPopup>();
    ASSERT_NE(shown, nullptr);
    const rk::Text* label = shown->gameObject().GetComponentInChildren<rk::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, r.text);
    f.Frames(70);  // the pop-up lives a second
  }
}

}  // namespace
}  // namespace game::test
