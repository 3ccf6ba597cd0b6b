/*
 * Starts coroutines on a component and steps the engine to see when each wait ends and what
 * cancels it. Owner's routines write to its log after their waits, so the order and timing of
 * entries show when they resumed. Routines belong to their component: destroying or deactivating
 * its object drops them for good.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace rk::test {
namespace {

struct Owner : Component {
  RK_COMPONENT(Owner)
  std::vector<std::string> log;

  Routine Steps() {
    log.push_back("step1");
    co_await NextFrame{};
    log.push_back("step2");
    // Even a wait of zero seconds gives up the rest of the frame.
    co_await WaitSeconds{0.0f};
    log.push_back("step3");
  }
  // The tag is taken by value so that the coroutine holds its own copy; a reference to the
  // caller's temporary string would dangle after the first wait.
  Routine Wait(float s, std::string tag) {
    co_await WaitSeconds{s};
    log.push_back(tag);
  }
  Routine WaitReal(float s) {
    co_await WaitRealSeconds{s};
    log.push_back("real");
  }
  Routine Physics() {
    co_await NextPhysicsStep{};
    log.push_back("physics");
  }
};

constexpr float kFrame = 1.0f / 60.0f;

TEST(Routines, FirstStepRunsInsideTheCallAndZeroWaitsResumeNextFrame) {
  Engine engine;
  Owner& o = engine.CreateObject("o").AddComponent<Owner>();
  o.StartRoutine(o.Steps());
  EXPECT_EQ(o.log, (std::vector<std::string>{"step1"}));
  engine.Frame(kFrame);
  EXPECT_EQ(o.log, (std::vector<std::string>{"step1", "step2"}));
  engine.Frame(kFrame);
  EXPECT_EQ(o.log, (std::vector<std::string>{"step1", "step2", "step3"}));
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(Routines, ShorterWaitFinishesFirst) {
  Engine engine;
  Owner& o = engine.CreateObject("o").AddComponent<Owner>();
  o.StartRoutine(o.Wait(1.0f, "one"));
  o.StartRoutine(o.Wait(0.5f, "half"));
  // 70 frames are about 1.17 s, which leaves room for rounding beyond the longer wait.
  for (int i = 0; i < 70; ++i) engine.Frame(kFrame);
  EXPECT_EQ(o.log, (std::vector<std::string>{"half", "one"}));
}

TEST(Routines, ScaledWaitsStretchUnderALowTimeScaleButRealWaitsDoNot) {
  Engine engine;
  engine.time().timeScale = 0.5f;
  Owner& o = engine.CreateObject("o").AddComponent<Owner>();
  o.StartRoutine(o.Wait(1.0f, "scaled"));
  o.StartRoutine(o.WaitReal(1.0f));
  int framesToReal = 0, framesToScaled = 0;
  // Ends once both waits have logged, with 200 frames as a limit in case one never does.
  for (int i = 1; i <= 200 && o.log.size() < 2; ++i) {
    engine.Frame(kFrame);
    if (!framesToReal && !o.log.empty() && o.log.back() == "real") framesToReal = i;
    if (!framesToScaled && !o.log.empty() && o.log.back() == "scaled") framesToScaled = i;
  }
  EXPECT_NEAR(framesToReal, 60, 1);
  // At half speed, one scaled second takes two real ones, or 120 frames; one frame either way
  // allows for rounding in the summed time.
  EXPECT_NEAR(framesToScaled, 120, 1);
}

TEST(Routines, PhysicsWaitResumesAfterTheNextStep) {
  Engine engine;
  Owner& o = engine.CreateObject("o").AddComponent<Owner>();
  o.StartRoutine(o.Physics());
  // The time carries over as a quarter of a step, and the full frame that follows brings it past
  // one step.
  engine.Frame(kFrame / 4.0f);  // too short for a step
  EXPECT_TRUE(o.log.empty());
  engine.Frame(kFrame);
  EXPECT_EQ(o.log, (std::vector<std::string>{"physics"}));
}

TEST(Routines, DestroyedOrDeactivatedOwnerDropsItsRoutines) {
  Engine engine;
  Owner& a = engine.CreateObject("a").AddComponent<Owner>();
  Owner& b = engine.CreateObject("b").AddComponent<Owner>();
  a.StartRoutine(a.Wait(0.1f, "a"));
  b.StartRoutine(b.Wait(0.1f, "b"));
  // Only b's log is read later, as a is destroyed with its object in the first frame.
  std::vector<std::string>* bLog = &b.log;
  engine.Destroy(a.gameObject());
  b.gameObject().SetActive(false);
  for (int i = 0; i < 20; ++i) engine.Frame(kFrame);
  EXPECT_EQ(engine.routineCount(), 0u);
  // Reactivation must not revive the dropped routine; the 20 frames after it last about 0.33 s,
  // well over the 0.1 s wait.
  b.gameObject().SetActive(true);
  for (int i = 0; i < 20; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(bLog->empty());
}

TEST(Routines, StoppingARoutineFromInsideItselfIsSafe) {
  struct SelfStopper : Component {
    RK_COMPONENT(SelfStopper)
    int after = 0;
    Routine Run() {
      co_await NextFrame{};
      // The routine cancels itself while running, so its frame must stay valid until it suspends
      // again. It goes on to the next wait and is never resumed, which leaves after at 0.
      StopAllRoutines();
      co_await NextFrame{};
      ++after;
    }
  };
  Engine engine;
  SelfStopper& s = engine.CreateObject("s").AddComponent<SelfStopper>();
  s.StartRoutine(s.Run());
  for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
  EXPECT_EQ(s.after, 0);
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(Routines, InactiveObjectCannotStartARoutine) {
  Engine engine;
  Owner& o = engine.CreateObject("o").AddComponent<Owner>();
  o.gameObject().SetActive(false);
  // The handle comes back empty, and not even the first step runs, although it would normally do
  // so inside this call.
  EXPECT_FALSE(o.StartRoutine(o.Steps()));
  EXPECT_TRUE(o.log.empty());
}

}  // namespace
}  // namespace rk::test
