// The flying coin and the text pop-up, cloned from the HUD screen's real templates.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/UIPopup.h"
#include "tests/game/screens/InterfaceFixture.h"

namespace game::test {
namespace {

// Clones the HUD's coin and pop-up templates, steps the engine one frame at a time and compares
// each clone's position, scale and lifetime with values worked out at 60 frames a second. The
// fixture supplies a target under the pop-up parent and a helper that aims a coin at it; a test
// changes the clone's fields before it runs the first frame. The clones destroy themselves, so
// each test holds a Ref, which turns false at that point, and must check it before using the clone
// again.
class RewardAnimationsTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    target = &rk::RectTransform::Ensure(engine.CreateObject("Target", &ui->hud().popupParent->transform()));
    target->transform().SetPosition({600.0f, 1100.0f, 0.0f});
  }

  /// A coin cloned from the game's template at a screen point, flying straight along a line.
  CoinPickup& Coin(const rk::Vec3& at, float duration) {
    rk::GameObject& clone = engine.Instantiate(ui->hud().coinPickupTemplate->gameObject());
    clone.transform().SetPosition(at);
    clone.transform().SetParent(&ui->hud().popupParent->transform(), true);
    CoinPickup& coin = *clone.GetComponent<CoinPickup>();
    coin.target = target;
    coin.delay = 0.0f;
    coin.spread = 0.0f;
    coin.duration = duration;
    // The curve gives the share of the way covered at each share of the duration, so this one
    // means constant speed.
    coin.velocity = rk::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    return coin;
  }

  rk::RectTransform* target = nullptr;
};

TEST_F(RewardAnimationsTest, WithNoDelayOrSpreadACoinFliesStraightFromTheNextFrameAndEndsAtItsDuration) {
  const rk::Vec3 from(100.0f, 200.0f, 0.0f);
  CoinPickup& coin = Coin(from, 0.5f);
  const rk::Ref<rk::GameObject> ref(coin.gameObject());
  Frames(1);  // its start: the zero wait resumes on a later frame
  EXPECT_EQ(coin.transform().position(), from);
  float t = 0.0f;
  int steps = 0;
  while (ref && steps < 100) {
    Frames(1);
    // The coin may have gone in the frame just run, and its position can't be read after that.
    if (!ref) break;
    t += 1.0f / 60.0f;
    ++steps;
    const rk::Vec3 p = coin.transform().position();
    // At step 10, t / 0.5 is 1/3, so x is 100 + 500 / 3 = 266.7. Once the target moves, step 11
    // expects 100 + 400 * 11 / 30 = 246.7: the line is redrawn from the start point, not from
    // where the coin was.
    const rk::Vec3 expected = from + (target->transform().position() - from) * (t / 0.5f);
    EXPECT_NEAR(p.x, expected.x, 0.05f) << "step " << steps;
    EXPECT_NEAR(p.y, expected.y, 0.05f) << "step " << steps;
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    if (steps == 10) target->transform().SetPosition({500.0f, 900.0f, 0.0f});  // a moving counter is followed
  }
  // Gone in the step that saw t reach 0.5 s: 30 steps of 1/60 s, give or take one for rounding.
  EXPECT_FALSE(ref);
  EXPECT_NEAR(steps, 30, 1);
}

TEST_F(RewardAnimationsTest, ACoinEndsAtItsDurationEvenWhenItsCurveHasNotArrived) {
  CoinPickup& coin = Coin({100.0f, 200.0f, 0.0f}, 0.25f);
  // A flat curve holds the coin at 100 + 0.5 * 500 = 350, so only the duration can end it.
  coin.velocity = rk::Curve::Constant(0.5f);
  const rk::Ref<rk::GameObject> ref(coin.gameObject());
  Frames(2 + 14);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(coin.transform().position().x, 350.0f, 0.05f);  // halfway, as the curve says
  Frames(3);
  EXPECT_FALSE(ref);
}

TEST_F(RewardAnimationsTest, ABurstCoinSpreadsAroundWhereItWasSpawnedWithinItsRadius) {
  rk::GameObject& clone = engine.Instantiate(ui->hud().coinBurstPickupTemplate->gameObject());
  const rk::Vec3 from(360.0f, 640.0f, 0.0f);
  clone.transform().SetPosition(from);
  clone.transform().SetParent(&ui->hud().popupParent->transform(), true);
  CoinPickup& coin = *clone.GetComponent<CoinPickup>();
  coin.target = rk::RectTransform::Ensure(clone);  // the coin itself
  // Spread is a share of the fixture's 720 wide screen and spans the full circle, hence the half.
  const float radius = coin.spread * 720.0f / 2.0f;
  const rk::Ref<rk::GameObject> ref(clone);
  float farthest = 0.0f;
  for (int i = 0; i < 200 && ref; ++i) {
    Frames(1);
    // Measured at z 2, the depth a coin has in flight.
    if (ref) farthest = std::max(farthest, rk::Distance(rk::Vec3(from.x, from.y, 2.0f), coin.transform().position()));
  }
  EXPECT_FALSE(ref);
  EXPECT_GT(farthest, 1.0f);
  EXPECT_LE(farthest, radius + 0.01f);
}

TEST_F(RewardAnimationsTest, APopupAtTheEdgeStaysWhereItWasPutPulsesForASecondAndGoes) {
  rk::GameObject& clone = engine.Instantiate(ui->hud().killCoinPopup->gameObject());
  UIPopup& popup = *clone.GetComponent<UIPopup>();
  // Set directly, the position gets no inset from the edge.
  popup.screenPosition = {2.0f, 1279.0f};
  popup.scale = rk::Curve::Linear(0.0f, 1.0f, 1.0f, 3.0f);
  const rk::Ref<rk::GameObject> ref(clone);
  const rk::Vec3 s0 = ui->hud().killCoinPopup->transform().localScale();
  Frames(1);
  // The test never parents the clone; the pop-up does so itself by its first frame.
  EXPECT_EQ(clone.transform().parent(), &ui->hud().popupParent->transform());
  EXPECT_EQ(popup.rect(), &rk::RectTransform::Ensure(clone));
  // Starts at 1 for the frame already run.
  int frames = 1;
  for (; ref && frames < 120; ++frames) {
    EXPECT_NEAR(clone.transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(clone.transform().position().y, 1279.0f, 1e-3f);
    EXPECT_GE(clone.transform().localScale().x, s0.x);
    Frames(1);
  }
  EXPECT_FALSE(ref);
  EXPECT_NEAR(frames, 61, 2);
}

}  // namespace
}  // namespace game::test
