/*
 * Covers two small helpers: delayed actions tied to a component, and vector edits on the ground
 * plane. The delay tests step an engine by hand at a fixed frame length, so waits are counted in
 * frames and do not depend on the real clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/SuperInvoke.h"
#include "game/core/VectorExtensions.h"

namespace game::test {
namespace {

struct Host : rk::Component {
  RK_COMPONENT(Host)
};

constexpr float kFrame = 1.0f / 60.0f;

TEST(SuperInvoke, ZeroDelayRunsOnTheNextFrameNeverDuringTheCall) {
  rk::Engine engine;
  Host& h = engine.CreateObject("h").AddComponent<Host>();
  int runs = 0;
  SuperInvoke(h, [&] { ++runs; }, 0.0f);
  EXPECT_EQ(runs, 0);
  engine.Frame(kFrame);
  EXPECT_EQ(runs, 1);
  SuperInvoke(h, nullptr, 0.0f);  // a null action waits and ends quietly
  engine.Frame(kFrame);
  // Zero here shows that both the finished action and the null one have released their routines.
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(SuperInvoke, ShorterDelayRunsFirstAndScaledTimeStretchesTheWait) {
  rk::Engine engine;
  engine.time().timeScale = 0.5f;
  Host& h = engine.CreateObject("h").AddComponent<Host>();
  std::vector<std::string> order;
  SuperInvoke(h, [&] { order.push_back("1"); }, 1.0f);
  SuperInvoke(h, [&] { order.push_back("0.5"); }, 0.5f);
  for (int i = 0; i < 90; ++i) engine.Frame(kFrame);  // 1.5 real seconds = 0.75 game seconds
  EXPECT_EQ(order, (std::vector<std::string>{"0.5"}));
  // Now 130 frames have passed, about 2.17 real seconds or 1.08 game seconds, so the one-second
  // action is due too. It was queued first, so the order follows the delay and not the calls.
  for (int i = 0; i < 40; ++i) engine.Frame(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"0.5", "1"}));
}

TEST(SuperInvoke, DestroyingOrDeactivatingTheOwnerDropsThePendingAction) {
  for (bool destroy : {true, false}) {
    rk::Engine engine;
    Host& h = engine.CreateObject("h").AddComponent<Host>();
    bool ran = false;
    SuperInvoke(h, [&] { ran = true; }, 0.2f);
    engine.Frame(kFrame);
    if (destroy) engine.Destroy(h.gameObject());
    else h.gameObject().SetActive(false);
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    // Thirty frames, half a second, have already outlasted the 0.2 second delay. Waking the owner
    // and running on shows that the action was dropped, not paused. A destroyed owner must not be
    // touched here.
    if (!destroy) h.gameObject().SetActive(true);
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(ran) << (destroy ? "destroyed" : "deactivated");
  }
}

TEST(VectorExtensions, EditsAndPlaneConversions) {
  using namespace VectorExtensions;
  // Three different components make a mixed-up axis show. The Flat helpers zero the axes they
  // name, and the XZ round trip loses y.
  const rk::Vec3 v{1, 2, 3};
  EXPECT_EQ(SetX(v, 9), rk::Vec3(9, 2, 3));
  EXPECT_EQ(SetY(v, 9), rk::Vec3(1, 9, 3));
  EXPECT_EQ(SetZ(v, 9), rk::Vec3(1, 2, 9));
  EXPECT_EQ(FlatXY(v), rk::Vec3(0, 0, 3));
  EXPECT_EQ(FlatXZ(v), rk::Vec3(0, 2, 0));
  EXPECT_EQ(ToV3XZ(ToV2XZ(v)), rk::Vec3(1, 0, 3));
  EXPECT_EQ(ToV2({v, {4, 5, 6}}), (std::vector<rk::Vec2>{{1, 3}, {4, 6}}));
}

}  // namespace
}  // namespace game::test
