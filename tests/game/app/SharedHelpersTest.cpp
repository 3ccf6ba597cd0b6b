/*
 * Exercises small helpers shared by the game code: delayed actions, vector edits, pointer position
 * and screen ratio, and listing the assets of a folder. The delay and pointer tests build a bare
 * engine and step it by hand in frames of 1/60 s, so elapsed game time is a count of frames. The
 * pointer and folder tests also write to state beyond their own locals, through TheGame() and the
 * static ResourceFolders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/SuperInvoke.h"
#include "game/core/VectorExtensions.h"

namespace game::test {
namespace {

// An empty component, there only to own the pending actions.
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
  // Neither the action that ran nor the null one leaves a routine behind.
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(SuperInvoke, ShorterDelayRunsFirstAndScaledTimeStretchesTheWait) {
  rk::Engine engine;
  engine.time().timeScale = 0.5f;
  Host& h = engine.CreateObject("h").AddComponent<Host>();
  std::vector<std::string> order;
  // The longer delay is queued first, so the expected order can come only from the delays and not
  // from the order of the calls.
  SuperInvoke(h, [&] { order.push_back("1"); }, 1.0f);
  SuperInvoke(h, [&] { order.push_back("0.5"); }, 0.5f);
  for (int i = 0; i < 90; ++i) engine.Frame(kFrame);  // 1.5 real seconds = 0.75 game seconds
  EXPECT_EQ(order, (std::vector<std::string>{"0.5"}));
  // 130 frames in all are about 2.17 real seconds, or 1.08 game seconds at half speed, just past
  // the 1 s delay.
  for (int i = 0; i < 40; ++i) engine.Frame(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"0.5", "1"}));
}

TEST(SuperInvoke, DestroyingOrDeactivatingTheOwnerDropsThePendingAction) {
  for (bool destroy : {true, false}) {
    rk::Engine engine;
    Host& h = engine.CreateObject("h").AddComponent<Host>();
    bool ran = false;
    // 0.2 s is 12 frames. One frame passes before the owner goes, so the action is already
    // waiting, and the 30 frames after that would be ample for it to run.
    SuperInvoke(h, [&] { ran = true; }, 0.2f);
    engine.Frame(kFrame);
    if (destroy) engine.Destroy(h.gameObject());
    else h.gameObject().SetActive(false);
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    // Waking the owner and running 30 more frames shows that the action was dropped and not merely
    // paused.
    if (!destroy) h.gameObject().SetActive(true);
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(ran) << (destroy ? "destroyed" : "deactivated");
  }
}

TEST(VectorExtensions, EditsAndPlaneConversions) {
  using namespace VectorExtensions;
  const rk::Vec3 v{1, 2, 3};
  EXPECT_EQ(SetX(v, 9), rk::Vec3(9, 2, 3));
  EXPECT_EQ(SetY(v, 9), rk::Vec3(1, 9, 3));
  EXPECT_EQ(SetZ(v, 9), rk::Vec3(1, 2, 9));
  // The named axes are the ones set to zero: FlatXY keeps z, FlatXZ keeps y.
  EXPECT_EQ(FlatXY(v), rk::Vec3(0, 0, 3));
  EXPECT_EQ(FlatXZ(v), rk::Vec3(0, 2, 0));
  // The flat vector holds x and z, so the height is lost on the way back: (1, 2, 3) becomes (1, 3)
  // and then (1, 0, 3).
  EXPECT_EQ(ToV3XZ(ToV2XZ(v)), rk::Vec3(1, 0, 3));
  EXPECT_EQ(ToV2({v, {4, 5, 6}}), (std::vector<rk::Vec2>{{1, 3}, {4, 6}}));
}

}  // namespace
}  // namespace game::test

#include "engine/render/Camera.h"
#include "game/core/GetResources.h"
#include "game/core/IInput.h"
#include "game/presentation/camera/CameraController.h"
#include "../TheGame.h"

namespace game::test {
namespace {

TEST(IInput, PointerAtTheScreenCentreIsTheWorldOrigin) {
  rk::Engine engine;
  engine.screen() = {720, 1280};
  rk::Camera& cam = engine.CreateObject("InputCamera").AddComponent<rk::Camera>();
  TheGame().inputCamera = cam;
  engine.input().Push({rk::InputEvent::Kind::PointerMove, {360.0f, 640.0f}});
  engine.Frame(1.0f / 60.0f);
  EXPECT_NEAR(IInput::positionWorld(TheGame()).x, 0.0f, 1e-5f);
  EXPECT_NEAR(IInput::positionWorld(TheGame()).y, 0.0f, 1e-5f);
  engine.input().Push({rk::InputEvent::Kind::PointerMove, {720.0f, 640.0f}});
  engine.Frame(1.0f / 60.0f);
  // Half the screen width at depth 1 is tan(fov/2) * aspect.
  const float halfWidth = std::tan(cam.fieldOfView * 0.5f * rk::kDeg2Rad) * (720.0f / 1280.0f);
  EXPECT_NEAR(IInput::positionWorld(TheGame()).x, halfWidth, 1e-4f);
  EXPECT_EQ(IInput::position(TheGame()), rk::Vec2(720.0f, 640.0f));
}

TEST(IInput, GreatestCommonDivisorAndRatio) {
  const struct {
    int a, b, gcd;
  } rows[] = {{0, 0, 0}, {-12, 18, 6}, {1920, 1080, 120}, {7, 0, 7}, {0, -5, 5}};
  // The rows pin the edge cases: signs are dropped, a zero gives the other number's size, and two
  // zeros give 0.
  for (const auto& r : rows) EXPECT_EQ(IInput::GCD(r.a, r.b), r.gcd) << r.a << ", " << r.b;
  rk::Engine engine;
  engine.screen() = {1920, 1080};
  // The divisor of 1920 and 1080 is 120, which leaves 16 and 9.
  EXPECT_EQ(IInput::Ratio(TheGame()), rk::Vec2(16.0f, 9.0f));
}

TEST(GetResources, LoadsEveryAssetOfAFolderInLoadOrder) {
  rk::Engine engine;
  rk::GameObject& a = engine.CreateTemplate("a");
  rk::GameObject& b = engine.CreateTemplate("b");
  rk::GameObject& other = engine.CreateTemplate("other");
  b.AddComponent<CameraController>();
  rk::ResourceFolders::Register("Karts/Skins", a);
  rk::ResourceFolders::Register("Karts/Skins/Extra", b);
  rk::ResourceFolders::Register("Karts/Skinsuits", other);
  // A nested folder counts as part of its parent, but "Karts/Skinsuits" only shares the leading
  // letters and must stay out.
  EXPECT_EQ(GetResources::GetObjectArray("Karts/Skins"), (std::vector<rk::GameObject*>{&a, &b}));
  const auto comps = GetResources::GetComponentArray<CameraController>("Karts/Skins");
  ASSERT_EQ(comps.size(), 2u);
  // An asset without the component keeps its place as a null entry, so indices match those of
  // GetObjectArray.
  EXPECT_EQ(comps[0], nullptr);
  EXPECT_EQ(comps[1], b.GetComponent<CameraController>());
  // The registrations are reached without an engine, so they are cleared here while the registered
  // templates still exist.
  rk::ResourceFolders::Clear();
}

}  // namespace
}  // namespace game::test
