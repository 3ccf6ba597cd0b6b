// The race HUD on its real screen (assets/ui/hud.json): place text, bar and markers, the
// countdown, flying coins and knock-out pop-ups, the power-up display, the leader marker and
// the kill stats over the kart.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/camera/CameraController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/UIPopup.h"
#include "tests/game/TheGame.h"
#include "tests/game/screens/InterfaceFixture.h"

namespace game::test {
namespace {

class HudTest : public InterfaceFixture {
 protected:
  void TearDown() override { TheGame().camera = nullptr; }

  /// The player's kart, known to the roster.
  Cart& Player() {
    Cart& cart = SpawnKart<PlayerCartController>({0, 1, 0});
    roster->playerCart = dynamic_cast<PlayerCartController*>(cart.cartController());
    return cart;
  }
  std::vector<CoinPickup*> Coins() const { return engine.FindObjectsOfType<CoinPickup>(); }
  static float AnchoredX(rk::Component& c) { return rk::RectTransform::Ensure(c.gameObject()).anchoredPosition().x; }

};

TEST_F(HudTest, ThePlaceReadsItsNumberWithSTNDRDOrTHAtTheSmallerSize) {
  Cart& player = Player();
  TheGame().currentGameState = EGameState::InGame;
  struct Case {
    int index;
    const char* text;
  };
  const Case cases[] = {{0, "1<size=70> ST</size>"},   {1, "2<size=70> ND</size>"},   {2, "3<size=70> RD</size>"},
                        {3, "4<size=70> TH</size>"},   {10, "11<size=70> TH</size>"}, {11, "12<size=70> TH</size>"},
                        {12, "13<size=70> TH</size>"}, {20, "21<size=70> TH</size>"}, {21, "22<size=70> TH</size>"},
                        {22, "23<size=70> TH</size>"}};
  for (const Case& c : cases) {
    // Karts ahead of the player that are gone stand in for the field.
    roster->activeCarts.assign(static_cast<std::size_t>(c.index), rk::Ref<Cart>());
    roster->activeCarts.emplace_back(player);
    ui->hud().Update();
    EXPECT_EQ(ui->hud().playerPosition->text, c.text) << "index " << c.index;
  }
}

TEST_F(HudTest, TheBarAndMarkersFollowThePlayerAndTheLeaderOnlyInGame) {
  Cart& player = Player();
  Cart& leader = SpawnKart<OpponentCartController>({0, 1, 5});
  roster->activeCarts = {rk::Ref<Cart>(leader), rk::Ref<Cart>(player)};
  player.cartController()->trackProgress = 0.25f;
  leader.cartController()->trackProgress = 1.4f;  // past the end: the marker stops at the bar's end
  const float w = rk::RectTransform::Ensure(ui->hud().progress->gameObject()).parentRect()->rect().width;
  const float left = AnchoredX(*ui->hud().progress) - w / 2.0f;

  TheGame().currentGameState = EGameState::PreGame;
  ui->hud().Update();
  EXPECT_FLOAT_EQ(ui->hud().progress->fillAmount, 0.0f);

  TheGame().currentGameState = EGameState::InGame;
  ui->hud().Update();
  EXPECT_FLOAT_EQ(ui->hud().progress->fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(AnchoredX(*ui->hud().playerIndicator), left + 0.25f * w);
  EXPECT_FLOAT_EQ(AnchoredX(*ui->hud().leaderIndicator), left + w);
  EXPECT_EQ(ui->hud().playerPosition->text, "2<size=70> ND</size>");

  player.cartController()->trackProgress = 0.5f;  // the results keep the last values
  TheGame().currentGameState = EGameState::EndGame;
  ui->hud().Update();
  EXPECT_FLOAT_EQ(ui->hud().progress->fillAmount, 0.25f);
}

// The countdown has one step per second of the start delay plus one; "Go!" shows on the last,
// the second at which the karts are released.
TEST_F(HudTest, TheCountdownCountsTheDelayDownToGoWhenTheKartsGo) {
  struct Case {
    int steps;
    std::vector<std::string> texts;
  };
  const Case cases[] = {{1, {"Go!"}}, {3, {"2", "1", "Go!"}}, {5, {"4", "3", "2", "1", "Go!"}}};
  for (const Case& c : cases) {
    ui->hud().countdownDuration = c.steps;
    std::vector<std::string> shown;
    std::vector<int> startFrames;
    int frame = 0;
    // The karts are released by a wait of the delay started in the same frame as the countdown.
    int released = -1;
    SuperInvoke(*ui, [&] { released = frame + 1; }, static_cast<float>(c.steps - 1));
    ui->hud().StartRoutine(ui->hud().DoPreRoundCountdown());
    while (ui->hud().countdown->gameObject().activeSelf() && frame < 600) {
      if (shown.empty() || shown.back() != ui->hud().countdownText->text) {
        shown.push_back(ui->hud().countdownText->text);
        startFrames.push_back(frame);
      }
      Frames(1);
      ++frame;
    }
    EXPECT_EQ(shown, c.texts) << c.steps << " steps";
    // "Go!" comes in the frame the karts go, each step one second long.
    ASSERT_EQ(startFrames.size(), c.texts.size());
    // (With no delay at all "Go!" shows at once; the release's zero wait still takes a frame.)
    EXPECT_EQ(startFrames.back(), c.steps == 1 ? released - 1 : released);
    for (std::size_t i = 0; i < startFrames.size(); ++i) EXPECT_NEAR(startFrames[i], static_cast<int>(i) * 60, 1);
    EXPECT_NEAR(frame, c.steps * 60, 1);
  }
}

TEST_F(HudTest, APickupSendsOneCoinPerStartedUnitAtTheRateAndRewritesTheCounterAtOnce) {
  ui->hud().coinPickupRate = 0.1f;
  TheGame().coins = 7.0f;
  ui->CoinPickup(0.0f, {100.0f, 200.0f});
  EXPECT_EQ(ui->hud().coinCount[0]->text, "$7");
  Frames(30);
  EXPECT_TRUE(Coins().empty());

  TheGame().coins = 9.6f;
  ui->CoinPickup(2.5f, {100.0f, 200.0f});
  EXPECT_EQ(ui->hud().coinCount[0]->text, "$10");
  EXPECT_TRUE(Coins().empty());  // even the first waits its zero delay
  Frames(1);
  ASSERT_EQ(Coins().size(), 1u);
  EXPECT_EQ(Coins().front()->transform().localScale(), ui->hud().coinPickupTemplate->transform().localScale());
  Frames(6);
  EXPECT_EQ(Coins().size(), 2u);
  Frames(6);
  EXPECT_EQ(Coins().size(), 3u);
  Frames(12);
  ASSERT_EQ(Coins().size(), 3u);
  const CoinPickup& coin = *Coins().front();
  EXPECT_EQ(coin.target.Get(), &rk::RectTransform::Ensure(ui->hud().coinCount[0]->gameObject()));
  EXPECT_EQ(coin.transform().parent(), &ui->hud().popupParent->transform());
}

TEST_F(HudTest, AKnockOutAtTheScreensEdgeShowsItsPopupAndCoinsATenthIn) {
  engine.screen() = {725, 1285};  // tenths by integer division: 72 and 128
  struct Case {
    rk::Vec3 at;
    rk::Vec2 shown;
  };
  const Case cases[] = {{{-50.0f, 5000.0f, 3.0f}, {72.0f, 1157.0f}},
                        {{9000.0f, -20.0f, 0.0f}, {653.0f, 128.0f}},
                        {{300.0f, 600.0f, 0.0f}, {300.0f, 600.0f}}};
  for (const Case& c : cases) {
    TheGame().coins = 12.0f;
    ui->OnOpponentKill(c.at, 12.0f);
    Frames(1);
    const std::vector<UIPopup*> popups = engine.FindObjectsOfType<UIPopup>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->gameObject().GetComponentInChildren<rk::Text>()->text, "+12");
    EXPECT_EQ(popups[0]->transform().parent(), &ui->hud().popupParent->transform());
    EXPECT_NEAR(popups[0]->transform().position().x, c.shown.x, 1e-3f);
    EXPECT_NEAR(popups[0]->transform().position().y, c.shown.y, 1e-3f);
    Frames(20);
    EXPECT_EQ(Coins().size(), 5u);
    Frames(90);  // the pop-up's second and the coins' flights are over
    EXPECT_TRUE(engine.FindObjectsOfType<UIPopup>().empty());
    EXPECT_TRUE(Coins().empty());
  }
}

TEST_F(HudTest, ASecondItemRestartsTheDisplayFromTheScaleReachedAndRestoresIt) {
  const rk::SpritePtr rocket = std::make_shared<rk::Sprite>();
  const rk::SpritePtr speed = std::make_shared<rk::Sprite>();
  rk::Transform& display = ui->hud().powerup->transform();
  EXPECT_FALSE(display.gameObject().activeSelf());
  ui->PowerupPickup(rocket);
  EXPECT_TRUE(display.gameObject().activeSelf());
  EXPECT_EQ(ui->hud().powerupIcon->sprite, rocket);
  Frames(5);  // in the display's pop-in
  const rk::Vec3 reached = display.localScale();
  ASSERT_NE(reached, rk::Vec3(1.0f));
  ui->PowerupPickup(speed);
  EXPECT_EQ(ui->hud().powerupIcon->sprite, speed);
  const int frames = static_cast<int>(ui->hud().powerupDisplayDuration * 60.0f) + 3;
  Frames(frames - 5);
  EXPECT_TRUE(display.gameObject().activeSelf());  // the new display runs its whole length
  Frames(5);
  EXPECT_FALSE(display.gameObject().activeSelf());
  EXPECT_EQ(display.localScale(), reached);
  EXPECT_EQ(ui->hud().powerupPickups(), 2);
}

TEST_F(HudTest, TheLeaderMarkerSitsHigherAndSmallerOverThePlayersWhenThePlayerLeads) {
  rk::Transform& g = ui->hud().leaderIndicator->transform().GetChild(0);
  ui->hud().playerIndicator->transform().GetChild(0).SetLocalPosition({12.0f, 3.0f, 0.0f});
  ui->OnLeadChanged(true);
  EXPECT_EQ(g.localPosition(), rk::Vec3(12.0f, 95.0f, 0.0f));
  EXPECT_EQ(g.localScale(), rk::Vec3(0.65f));
  ui->OnLeadChanged(false);
  EXPECT_EQ(g.localPosition(), rk::Vec3(12.0f, 60.7f, 0.0f));
  EXPECT_EQ(g.localScale(), rk::Vec3(1.0f));
}

TEST_F(HudTest, TheKillStatsRideBesideTheKartsTagOnTheSideAwayFromTheMiddleScaledByTheCamerasDistance) {
  Cart& player = Player();
  rk::GameObject& eye = engine.CreateObject("Camera");
  rk::Camera& camera = eye.AddComponent<rk::Camera>();
  TheGame().camera = camera;
  const rk::Vec3 body = player.cartVisuals->transform().position();
  const float width = static_cast<float>(engine.screen().width);
  for (const auto& [distance, scale] : {std::pair{1.0f, 6.75f}, std::pair{5.0f, 1.35f}}) {
    eye.transform().SetPosition(body + rk::Vec3(0.0f, 0.0f, -distance));
    eye.transform().LookAt(body);
    ui->hud().LateUpdate();
    EXPECT_NEAR(ui->hud().kills->transform().localScale().x, scale, 1e-4f);
    EXPECT_NEAR(ui->hud().kills->transform().localScale().z, scale, 1e-4f);
    const rk::Vec3 right = eye.transform().rotation() * rk::Vec::Right;
    const rk::Vec3 p = camera.WorldToScreenPoint(body + rk::Vec3(0.0f, ui->hud().killStatsHeightOffset, 0.0f) +
                                                 right * ui->hud().killStatsSideOffset);
    // The kart is in the middle: the stats start right of the tag, kept whole on the screen.
    const float w = ui->hud().kills->rect().width * ui->hud().kills->transform().lossyScale().x;
    EXPECT_EQ(ui->hud().kills->pivot().x, 0.0f);
    EXPECT_NEAR(ui->hud().kills->transform().position().x, std::min(p.x, width - w), 1e-2f);
    EXPECT_NEAR(ui->hud().kills->transform().position().y, p.y, 1e-2f);
  }
  // A kart well left of the middle has its stats on its left, toward the screen's edge.
  eye.transform().SetPosition(body + rk::Vec3(2.0f, 0.0f, -20.0f));
  eye.transform().LookAt(body + rk::Vec3(2.0f, 0.0f, 0.0f));
  ui->hud().LateUpdate();
  EXPECT_EQ(ui->hud().kills->pivot().x, 1.0f);
  const rk::Vec3 right = eye.transform().rotation() * rk::Vec::Right;
  const rk::Vec3 p = camera.WorldToScreenPoint(body + rk::Vec3(0.0f, ui->hud().killStatsHeightOffset, 0.0f) -
                                               right * ui->hud().killStatsSideOffset);
  EXPECT_NEAR(ui->hud().kills->transform().position().x, p.x, 1e-2f);
  // Right at the edge, with no room on its left, it goes back to the right of the tag.
  eye.transform().SetPosition(body + rk::Vec3(6.0f, 0.0f, -20.0f));
  eye.transform().LookAt(body + rk::Vec3(6.0f, 0.0f, 0.0f));
  ui->hud().LateUpdate();
  EXPECT_EQ(ui->hud().kills->pivot().x, 0.0f);
}

TEST_F(HudTest, CountersReadTheBalanceAndTheKillsAndEveryBopEndsAtScaleOne) {
  TheGame().coins = 12.5f;
  roster->playerKills = 3;
  ui->UpdateCoinCount();
  ui->hud().UpdateKillCount();
  EXPECT_EQ(ui->hud().coinCount[0]->text, "$13");
  EXPECT_EQ(ui->hud().killCount[0]->text, "x3");
  ui->hud().coins->transform().SetLocalScale(rk::Vec3(2.0f));
  ui->hud().StartRoutine(ui->hud().StatsBop(ui->hud().coins));
  Frames(3);
  ui->hud().StartRoutine(ui->hud().StatsBop(ui->hud().coins));  // overlapping bops on one counter
  Frames(static_cast<int>(ui->hud().statsBopDuration * 60.0f) + 6);
  EXPECT_EQ(ui->hud().coins->transform().localScale(), rk::Vec3(1.0f));
}

}  // namespace
}  // namespace game::test
