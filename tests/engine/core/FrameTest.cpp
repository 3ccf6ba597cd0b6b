/*
 * Drives an Engine through frames and checks the order of hooks and phases, the handling of time,
 * and when objects wake, die or change scene. Recorder components and the StepProbe system append
 * to one shared log, which the tests compare with an expected sequence. Since that log outlives
 * each test, it is cleared before the part under examination. Creation and activation hooks run
 * inside the calls that cause them, while destroys and LoadScene wait for the end of the frame.
 */
#include <gtest/gtest.h>

#include "RecordingComponent.h"
#include "engine/core/Engine.h"

namespace rk::test {
namespace {

// Adds the physics step and the tween phase to the log, so their place among the component hooks
// becomes visible.
class StepProbe : public EngineSystem {
 public:
  void PhysicsStep(float) override { Log().push_back("world.Step"); }
  void Tweens() override { Log().push_back("tweens"); }
};

TEST(Frame, PhasesRunInTheDocumentedOrder) {
  Engine engine;
  Log().clear();
  engine.AddSystem<StepProbe>();
  GameObject& go = engine.CreateObject("a");
  go.AddComponent<Recorder>("a");
  // Both hooks ran inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_EQ(Log(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "world.Step", "a.Update", "tweens",
                                             "a.LateUpdate"}));
}

TEST(Frame, EveryPhaseInOrderWithRoutinesAndTheEndOfFrameDestroys) {
  struct Stepper : Recorder {
    RK_COMPONENT(Stepper)
    using Recorder::Recorder;
    // Passes through one wait of each kind and then destroys its own object while still running.
    // The destroy takes effect only at the end of the frame, so the routine can finish and
    // LateUpdate still runs before OnDisable.
    Routine Steps() {
      co_await NextPhysicsStep{};
      Log().push_back("routine after the step");
      co_await NextFrame{};
      Log().push_back("routine next frame");
      gameObject().engine().Destroy(gameObject());
    }
  };
  Engine engine;
  Log().clear();
  engine.AddSystem<StepProbe>();
  // The observer is called after a phase's work, so each bracketed name closes the entries before
  // it.
  engine.phaseObserver = [](const char* phase) { Log().push_back(std::string("[") + phase + "]"); };
  Stepper& s = engine.CreateObject("s").AddComponent<Stepper>("s");
  // Runs up to the first wait inside this call and logs nothing yet.
  s.StartRoutine(s.Steps());
  engine.Frame(1.0f / 60.0f);
  engine.Frame(1.0f / 60.0f);
  const std::vector<std::string> expected{
      "s.Awake", "s.OnEnable",
      // first frame
      "[input]", "s.Start", "[start]", "s.FixedUpdate", "world.Step", "routine after the step", "[physics]",
      "s.Update", "[update]", "[routines]", "tweens", "[tweens]", "s.LateUpdate", "[after-frame]", "[end]",
      // second frame: the routine resumes in the routine phase and destroys its object at the end
      "[input]", "[start]", "s.FixedUpdate", "world.Step", "[physics]", "s.Update", "[update]",
      "routine next frame", "[routines]", "tweens", "[tweens]", "s.LateUpdate", "[after-frame]", "s.OnDisable",
      "s.OnDestroy", "[end]"};
  EXPECT_EQ(Log(), expected);
}

// The list of components waiting to start can grow while it is being worked through. The child
// must be picked up in the same pass, before the physics phase, so that it gets a complete first
// frame.
TEST(Frame, ComponentsCreatedByAStartStepStartInTheSamePhase) {
  struct Spawner : Component {
    RK_COMPONENT(Spawner)
    void Start() override {
      Log().push_back("spawner.Start");
      gameObject().engine().CreateObject("child").AddComponent<Recorder>("child");
    }
  };
  Engine engine;
  Log().clear();
  engine.CreateObject("s").AddComponent<Spawner>();
  engine.Frame(1.0f / 60.0f);
  const std::vector<std::string> expected{"spawner.Start", "child.Awake", "child.OnEnable", "child.Start",
                                          "child.FixedUpdate", "child.Update", "child.LateUpdate"};
  EXPECT_EQ(Log(), expected);
}

TEST(Frame, UpdatesRunInCreationOrder) {
  Engine engine;
  for (const char* n : {"first", "second", "third"}) engine.CreateObject(n).AddComponent<Recorder>(n);
  // Uses up the Start calls, so the frame after the clear holds only the recurring hooks.
  engine.Frame(1.0f / 60.0f);
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  std::vector<std::string> updates;
  // The leading dot matters: FixedUpdate and LateUpdate also end in "Update", but not in
  // ".Update".
  for (auto& l : Log())
    if (l.ends_with(".Update")) updates.push_back(l);
  EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "second.Update", "third.Update"}));
}

TEST(Frame, PhysicsStepsFollowScaledTimeAndAChangeableStep) {
  Engine engine;
  int steps = 0;
  struct Counter : Component {
    RK_COMPONENT(Counter)
    int* steps = nullptr;
    void FixedUpdate() override { ++*steps; }
  };
  engine.CreateObject("c").AddComponent<Counter>().steps = &steps;
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(steps, 60);
  steps = 0;
  // Sixty frames now cover only half a second of scaled time, which at 60 steps a second makes 30.
  engine.time().timeScale = 0.5f;
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(steps, 30);
  steps = 0;
  engine.time().timeScale = 1.0f;
  // A step half as long as the frame gives two steps per frame, so 120 in all.
  engine.time().fixedDeltaTime = 1.0f / 120.0f;
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(steps, 120);
}

TEST(Frame, TimeScaleAndCapApplyToFrameTime) {
  Engine engine;
  engine.time().timeScale = 0.25f;
  // The cap comes before the scale: 2 s becomes 1/3 s of unscaled time, and a quarter of that,
  // about 0.083 s, is the scaled delta.
  engine.Frame(2.0f);  // a stall: capped to a third of a second
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.25f / 3.0f);
  EXPECT_NEAR(engine.time().time, 0.25 / 3.0, 1e-6);
  EXPECT_NEAR(engine.time().unscaledTime, 1.0 / 3.0, 1e-6);
}

TEST(Frame, DestroyTakesEffectAtTheEndOfTheFrame) {
  Engine engine;
  GameObject& go = engine.CreateObject("doomed");
  GameObject& child = engine.CreateObject("child", &go.transform());
  child.AddComponent<Recorder>("child");
  Ref<GameObject> ref(go), childRef(child);
  engine.Frame(1.0f / 60.0f);
  Log().clear();
  // Destroys its target during Update and notes at once whether the reference still resolves. The
  // early return covers an empty reference, which must not be dereferenced.
  struct Killer : Component {
    RK_COMPONENT(Killer)
    Ref<GameObject> target;
    bool seenAliveAfterDestroy = false;
    void Update() override {
      if (!target) return;
      gameObject().engine().Destroy(*target);
      seenAliveAfterDestroy = static_cast<bool>(target);
    }
  };
  Killer& killer = engine.CreateObject("killer").AddComponent<Killer>();
  killer.target = ref;
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(killer.seenAliveAfterDestroy);
  EXPECT_FALSE(ref);
  // Only the parent was destroyed by name; its child goes with it.
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Log().back(), "child.OnDestroy");
}

TEST(Frame, StaleHandleDoesNotResolveToANewObjectInTheSameSlot) {
  Engine engine;
  GameObject& a = engine.CreateObject("a");
  Ref<GameObject> stale(a);
  engine.Destroy(a);
  engine.FlushEndOfFrame();
  GameObject& b = engine.CreateObject("b");  // likely reuses the freed slot
  // A handle that compared the slot alone would now resolve to b, so it must also tell successive
  // occupants apart.
  EXPECT_FALSE(stale);
  EXPECT_EQ(Ref<GameObject>(b).Get(), &b);
}

TEST(Frame, DeactivationCallsDisableAndReactivationDoesNotWakeTwice) {
  Engine engine;
  GameObject& parent = engine.CreateObject("p");
  GameObject& child = engine.CreateObject("c", &parent.transform());
  child.AddComponent<Recorder>("c");
  Log().clear();
  // Only the parent is switched, yet the child's hooks run, because being active depends on the
  // whole chain of parents.
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(Log(), (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST(Frame, InactiveObjectWakesWhenFirstActivated) {
  Engine engine;
  GameObject& go = engine.CreateObject("late");
  // Must come before AddComponent, since adding to an active object calls Awake immediately.
  go.SetActive(false);
  Log().clear();
  go.AddComponent<Recorder>("late");
  EXPECT_TRUE(Log().empty());
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(Log().empty());
  go.SetActive(true);
  engine.Frame(1.0f / 60.0f);
  // Stops the test here if the log is too short, as the indexing below would run past its end.
  ASSERT_GE(Log().size(), 3u);
  EXPECT_EQ(Log()[0], "late.Awake");
  EXPECT_EQ(Log()[1], "late.OnEnable");
  EXPECT_EQ(Log()[2], "late.Start");
}

TEST(Scenes, LoadHappensAtTheEndOfTheFrameAndKeptObjectsSurvive) {
  Engine engine;
  int builds = 0;
  engine.RegisterScene("A", [&](Engine& e) {
    ++builds;
    e.CreateObject("fromA");
  });
  engine.RegisterScene("B", [&](Engine& e) { e.CreateObject("fromB"); });
  engine.LoadSceneNow("A");
  GameObject& keeper = engine.CreateObject("keeper");
  // Exempts the object from the removal that clears out scene A's object when B loads.
  engine.KeepAcrossLoads(keeper);
  Ref<GameObject> keep(keeper);
  // Only requests the load; the switch happens inside the next Frame call, unlike LoadSceneNow
  // above.
  engine.LoadScene("B");
  EXPECT_NE(engine.Find("fromA"), nullptr);  // still here until the frame ends
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.Find("fromA"), nullptr);
  EXPECT_NE(engine.Find("fromB"), nullptr);
  EXPECT_TRUE(keep);
  EXPECT_EQ(engine.activeScene(), "B");
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace rk::test

namespace rk::test {
namespace {

TEST(Scenes, EveryObjectOfASceneExistsBeforeTheFirstWakes) {
  // Searches during its own Awake for an object that the scene builder creates after it. This
  // succeeds only if waking is held back until the builder has returned, whereas outside a scene
  // load AddComponent wakes a component at once.
  struct Seeker : Component {
    RK_COMPONENT(Seeker)
    bool foundLater = false;
    void Awake() override { foundLater = gameObject().engine().Find("later") != nullptr; }
  };
  Engine engine;
  Seeker* seeker = nullptr;
  engine.RegisterScene("S", [&](Engine& e) {
    seeker = &e.CreateObject("first").AddComponent<Seeker>();
    e.CreateObject("later").AddComponent<Recorder>("later");
  });
  Log().clear();
  engine.LoadSceneNow("S");
  ASSERT_NE(seeker, nullptr);
  EXPECT_TRUE(seeker->foundLater);
  EXPECT_EQ(Log(), (std::vector<std::string>{"later.Awake", "later.OnEnable"}));
}

/// A service that makes other services the first time its hooks run, as the renderer makes its
/// registry on its first draw.
template <int N>
struct Tally : EngineSystem {
  // Each value of N makes a distinct type, so the engine holds five separate services, each with
  // its own count.
  int frames = 0;
  void FrameUpdate() override { ++frames; }
};
// System creates a service on first request and returns the existing one later, so the second
// frame adds nothing. Five additions during one walk make it likely that the list's storage moves
// while it is in use.
struct MakesServices : EngineSystem {
  void FrameUpdate() override {
    Engine& e = Engine::Get();
    (void)e.System<Tally<1>>();
    (void)e.System<Tally<2>>();
    (void)e.System<Tally<3>>();
    (void)e.System<Tally<4>>();
    (void)e.System<Tally<5>>();
  }
};

TEST(Frame, AServiceMadeInsideAFrameHookJoinsThatFrameSafely) {
  Engine engine;
  engine.AddSystem<MakesServices>();
  engine.Frame(1.0f / 60.0f);
  // The services list grew while it was being walked; the new ones take part at once.
  ASSERT_NE(engine.GetSystem<Tally<5>>(), nullptr);
  // Created in the middle of the walk and still reached by it, hence one frame already.
  EXPECT_EQ(engine.GetSystem<Tally<1>>()->frames, 1);
  engine.Frame(1.0f / 60.0f);
  // A count of 2 also shows that the second request did not replace the service.
  EXPECT_EQ(engine.GetSystem<Tally<5>>()->frames, 2);
}

}  // namespace
}  // namespace rk::test
