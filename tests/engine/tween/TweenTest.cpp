/*
 * Drives tweens through a real engine in fixed 1/60 s frames and checks values, callbacks and
 * lifetimes at chosen frame counts. Tweens are made through static calls, advance inside the
 * engine's frame, and are found again by their target for killing or completing. Expected values
 * follow from frames divided by 60, and checks near a deadline leave a frame of margin so that
 * float rounding cannot decide them. Callbacks capture test locals by reference, so those locals
 * must outlive the tweens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace rk::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Frames(Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
}

/// A component with a float to tween, for target-keyed tweens on components.
class Gauge : public Component {
  RK_COMPONENT(Gauge)
 public:
  float value = 0.0f;
};

// The engine is declared first because the system is added to it during initialisation. The static
// Tween calls take no engine, so the system is in place before a test body makes its first tween.
struct TweenTest : ::testing::Test {
  Engine engine;
  TweenSystem& tweens = engine.AddSystem<TweenSystem>();
};

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InBack, Ease::OutBack,
                 Ease::InOutBack, Ease::OutElastic, Ease::OutBounce}) {
    // The enum has no printable name here, so a failure reports the curve by its number.
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseValue(e, -3.0f), 0.0f, 1e-5f) << "time is clamped";
  }
  struct Row {
    Ease ease;
    float t, expected;
  };
  // Points worked out by hand: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, InOutQuad at 0.25 is 2 * 0.25^2
  // = 0.125, and OutCubic at 0.5 is 1 - 0.5^3 = 0.875. The two InOutQuad rows cover both halves of
  // the curve.
  for (const Row& r : {Row{Ease::OutQuad, 0.5f, 0.75f}, Row{Ease::InQuad, 0.5f, 0.25f},
                       Row{Ease::InOutQuad, 0.25f, 0.125f}, Row{Ease::InOutQuad, 0.75f, 0.875f},
                       Row{Ease::Linear, 0.3f, 0.3f}, Row{Ease::OutCubic, 0.5f, 0.875f}}) {
    EXPECT_NEAR(EaseValue(r.ease, r.t), r.expected, 1e-5f);
  }
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f) << "overshoots before settling";
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExactWithOneCallback) {
  float v = -1.0f;
  int completed = 0;
  // No ease is set, so half way through, OutQuad gives 0.75 where a linear tween would give 0.5.
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).OnComplete([&] { ++completed; });
  Frames(engine, 30);
  EXPECT_NEAR(v, 0.75f, 1e-4f);
  EXPECT_EQ(completed, 0);
  Frames(engine, 30);
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(completed, 1);
  Frames(engine, 30);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, ScaledTweensSlowWithTheTimeScaleAndUnscaledOnesDoNot) {
  engine.time().timeScale = 0.5f;
  float scaled = 0.0f, unscaled = 0.0f;
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { scaled = x; }).SetEase(Ease::Linear);
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { unscaled = x; }).SetEase(Ease::Linear).SetUnscaled();
  // At half speed the scaled tween sees only 0.5 s of its 1 s, while the unscaled one reaches its
  // end.
  Frames(engine, 60);  // one real second
  EXPECT_FLOAT_EQ(unscaled, 1.0f);
  EXPECT_NEAR(scaled, 0.5f, 1e-4f);
}

TEST_F(TweenTest, DelayedCallsRunInRealTimeUnlessAskedOtherwise) {
  engine.time().timeScale = 0.0f;  // a paused game
  std::vector<std::string> log;
  Tween::DelayedCall(0.5f, [&] { log.push_back("real"); });
  // The last argument turns real time off, so this call gains nothing while the time scale is
  // zero.
  Tween::DelayedCall(0.5f, [&] { log.push_back("game"); }, false);
  // Half a second is 30 frames: 29 is just too early and 31 is safely past. The game-time call
  // needs its own 31 frames once the scale is back to 1.
  Frames(engine, 29);
  EXPECT_TRUE(log.empty());
  Frames(engine, 2);
  EXPECT_EQ(log, std::vector<std::string>{"real"});
  engine.time().timeScale = 1.0f;
  Frames(engine, 31);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadWhenItEnds) {
  GameObject& obj = engine.CreateObject("panel");
  Tween::Scale(obj.transform(), 2.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(engine, 15);
  EXPECT_FLOAT_EQ(obj.transform().localScale().x, 1.0f);
  obj.transform().SetLocalScale(Vec3(4.0f));  // moved before the tween begins
  Frames(engine, 15 + 30);                       // delay over, then half the tween
  // From 4 to 2, half way is 3; a start value read at creation would have given 1.5. One frame
  // moves the scale by 2/60, about 0.033, so the tolerance covers a slip of one frame.
  EXPECT_NEAR(obj.transform().localScale().y, 3.0f, 0.05f);
  Frames(engine, 40);
  EXPECT_EQ(obj.transform().localScale(), Vec3(2.0f));
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
  struct Row {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    int (*op)(const Transform&);
    float scaleAfter;  ///< 0.5: left mid-way
    int callbacks;
  };
  const Row rows[] = {
      {"kill", [](const Transform& t) { return Tween::Kill(t); }, 0.5f, 0},
      {"kill completing", [](const Transform& t) { return Tween::Kill(t, true); }, 1.0f, 1},
      {"complete with callbacks", [](const Transform& t) { return Tween::Complete(t, true); }, 1.0f, 1},
      {"complete without callbacks", [](const Transform& t) { return Tween::Complete(t, false); }, 1.0f, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GameObject& obj = engine.CreateObject(r.name);
    GameObject& other = engine.CreateObject("bystander");
    obj.transform().SetLocalScale(Vec3(0.0f));
    int callbacks = 0;
    Tween::Scale(obj.transform(), 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++callbacks; });
    Tween::Scale(other.transform(), 3.0f, 1.0f);
    Frames(engine, 30);
    // The operation returns how many tweens it affected, here the single one on this object and
    // not the bystander's.
    EXPECT_EQ(r.op(obj.transform()), 1);
    EXPECT_NEAR(obj.transform().localScale().x, r.scaleAfter, 1e-4f);
    EXPECT_EQ(callbacks, r.callbacks);
    EXPECT_EQ(Tween::CountOf(obj.transform()), 0);
    EXPECT_EQ(Tween::CountOf(other.transform()), 1) << "other targets keep running";
    Frames(engine, 60);
    EXPECT_EQ(callbacks, r.callbacks) << "nothing runs after a kill or complete";
    EXPECT_NEAR(obj.transform().localScale().x, r.scaleAfter, 1e-4f);
  }
}

TEST_F(TweenTest, CompletingRunsTheCallbackOfAnEarlierCallAtOnce) {
  // The pop-up panel pattern: a new show completes the previous one, whose callback runs now.
  GameObject& panel = engine.CreateObject("popup");
  Gauge& alpha = panel.AddComponent<Gauge>();
  std::vector<std::string> log;
  auto show = [&](float to, const char* name) {
    // Finishing the old tween before making the new one matters: its end value is written and its
    // callback runs inside this call, so the new fade starts from there. On the first show there
    // is nothing to complete.
    Tween::Complete(alpha, true);
    // The callback copies name because that parameter is gone once show returns, while the
    // callback runs later.
    Tween::Float(alpha, [&] { return alpha.value; }, [&](float v) { alpha.value = v; }, to, 1.0f)
        .OnComplete([&log, name] { log.push_back(name); });
  };
  show(1.0f, "a");
  show(0.0f, "b");
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_FLOAT_EQ(alpha.value, 1.0f) << "the first fade jumped to its end";
  Frames(engine, 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(alpha.value, 0.0f);
}

TEST_F(TweenTest, EndlessRotationIgnoresCompleteAndStopsOnKill) {
  GameObject& content = engine.CreateObject("content");
  // 24 degrees a second for 3.75 s is 90 degrees. The second tween on the same target adds to the
  // first instead of replacing it, which gives 180.
  Tween::RotateForever(content.transform(), Vec::Up, 360.0f / 15.0f);
  Tween::RotateForever(content.transform(), Vec::Up, 360.0f / 15.0f);
  Frames(engine, 225);  // 3.75 s: each turns 90 degrees
  EXPECT_NEAR(content.transform().eulerAngles().y, 180.0f, 0.1f);
  // An endless tween has no end to jump to, so Complete counts none, while Kill removes both.
  EXPECT_EQ(Tween::Complete(content.transform()), 0);
  EXPECT_EQ(Tween::Kill(content.transform()), 2);
  const float y = content.transform().eulerAngles().y;
  Frames(engine, 60);
  EXPECT_FLOAT_EQ(content.transform().eulerAngles().y, y);
}

TEST_F(TweenTest, ADestroyedTargetsTweensAreDroppedQuietly) {
  GameObject& obj = engine.CreateObject("doomed");
  Gauge& gauge = obj.AddComponent<Gauge>();
  int callbacks = 0;
  Tween::Scale(obj.transform(), 2.0f, 1.0f).OnComplete([&] { ++callbacks; });
  Tween::Float(gauge, [&] { return gauge.value; }, [&](float v) { gauge.value = v; }, 1.0f, 1.0f)
      .OnComplete([&] { ++callbacks; });
  Tween::DelayedCall(0.5f, [&] { ++callbacks; }).SetTarget(obj);
  // Ten frames leave all three pending. They are keyed by a transform, a component and a game
  // object, and destroying the object must drop every one, since the getter and setter would
  // otherwise touch a destroyed Gauge.
  Frames(engine, 10);
  EXPECT_EQ(tweens.activeCount(), 3u);
  engine.Destroy(obj);
  Frames(engine, 120);
  EXPECT_EQ(tweens.activeCount(), 0u);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, YoyoLoopsRunForwardAndBack) {
  float v = 0.0f;
  int completed = 0;
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete([&] { ++completed; });
  // 1.5 s is half way through the backward loop, hence 0.5. Two yoyo loops end at the start value,
  // and the callback runs once for the whole tween, not once per loop.
  Frames(engine, 90);
  EXPECT_NEAR(v, 0.5f, 1e-3f);
  Frames(engine, 31);
  EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  GameObject& obj = engine.CreateObject("chain");
  std::vector<std::string> log;
  Tween::Scale(obj.transform(), 2.0f, 0.5f).OnComplete([&] {
    log.push_back("first");
    Tween::Scale(obj.transform(), 0.0f, 0.5f).OnComplete([&] { log.push_back("second"); });
    // Runs while the outer tween is still reporting its completion. Only the new tween may be
    // completed here: "first" must not be logged again, and "second" is logged before this call
    // returns.
    Tween::Kill(obj.transform(), true);  // completes the one just made, at once
  });
  Frames(engine, 31);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(obj.transform().localScale(), Vec3(0.0f));
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TargetlessTweensGoWithTheScene) {
  engine.RegisterScene("race", [](Engine&) {});
  int calls = 0;
  GameObject& kept = engine.CreateObject("kept");
  engine.KeepAcrossLoads(kept);
  Tween::DelayedCall(1.0f, [&] { ++calls; });
  Tween::DelayedCall(1.0f, [&] { ++calls; }).SetTarget(kept);
  // The load drops the call without a target, while the one tied to the kept object survives, so
  // just one fires within the 70 frames.
  engine.LoadSceneNow("race");
  Frames(engine, 70);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace rk::test
