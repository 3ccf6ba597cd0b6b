/*
 * Drives an Engine frame by frame to check when a change of active state reaches the objects
 * below, and which hooks still run afterwards. Small switch components make the change from inside
 * their own Update, so it lands in the middle of a phase; they are added before the recorders they
 * affect, whose hooks would otherwise already have run. The recorders write to one shared Log(),
 * so it is cleared just before each stretch whose events are compared with an exact list.
 */
#include <gtest/gtest.h>

#include "RecordingComponent.h"
#include "engine/core/Engine.h"

namespace rk::test {
namespace {

// The engine caches each object's active-in-hierarchy state; these pin down when it changes.

struct Switch : Component {
  RK_COMPONENT(Switch)
  Ref<GameObject> target;
  // Set by the first Update even without a target, so the switch fires at most once and does not
  // undo a later SetActive(true) from the test.
  bool done = false;
  void Update() override {
    if (!done && target) target->SetActive(false);
    done = true;
  }
};

TEST(ActiveState, DeactivatingAGrandparentMidFrameStopsTheGrandchildInThatFrame) {
  Engine engine;
  GameObject& grandparent = engine.CreateObject("grandparent");
  GameObject& parent = engine.CreateObject("parent", &grandparent.transform());
  GameObject& child = engine.CreateObject("child", &parent.transform());
  // Created first, so its Update runs before the grandchild's in the same phase.
  Switch& toggler = engine.CreateObject("switch").AddComponent<Switch>();
  toggler.target = grandparent;
  child.AddComponent<Recorder>("c");
  engine.Frame(1.0f / 60.0f);  // start frame: the switch fires in this frame's update
  Log().clear();
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_FALSE(parent.activeInHierarchy());
  // activeSelf is the child's own flag, which switching an ancestor off leaves alone. That is why
  // waking the grandparent below is enough to bring the child back.
  EXPECT_TRUE(child.activeSelf());

  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(Log(), std::vector<std::string>{}) << "nothing runs under an inactive grandparent";

  grandparent.SetActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  // The recorder had its Start in the first frame, before the switch fired, so waking gives
  // OnEnable alone and no second Start.
  EXPECT_EQ(Log(), (std::vector<std::string>{"c.OnEnable"}));
}

TEST(ActiveState, FirstFrameOrderAroundTheMidFrameSwitch) {
  Engine engine;
  GameObject& grandparent = engine.CreateObject("grandparent");
  GameObject& child = engine.CreateObject("child", &engine.CreateObject("parent", &grandparent.transform()).transform());
  engine.CreateObject("switch").AddComponent<Switch>().target = grandparent;
  child.AddComponent<Recorder>("c");
  // Drops what adding the recorder logged, so the list below holds this frame's events only.
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  // Update of the switch deactivates the tree before the grandchild's Update and LateUpdate.
  EXPECT_EQ(Log(), (std::vector<std::string>{"c.Start", "c.FixedUpdate", "c.OnDisable"}));
}

TEST(ActiveState, ReparentingFollowsTheNewParent) {
  Engine engine;
  GameObject& off = engine.CreateObject("off");
  off.SetActive(false);
  GameObject& on = engine.CreateObject("on");
  GameObject& mover = engine.CreateObject("mover", &on.transform());
  GameObject& below = engine.CreateObject("below", &mover.transform());
  EXPECT_TRUE(below.activeInHierarchy());
  mover.transform().SetParent(&off.transform());
  EXPECT_FALSE(mover.activeInHierarchy());
  EXPECT_FALSE(below.activeInHierarchy());
  off.SetActive(true);
  EXPECT_TRUE(below.activeInHierarchy());
  // Without a parent, mover depends on its own flag alone, so the next switch of `off` must reach
  // neither it nor `below`.
  mover.transform().SetParent(nullptr);
  off.SetActive(false);
  EXPECT_TRUE(below.activeInHierarchy()) << "no longer under the switched-off object";
}

TEST(ActiveState, ADestroyedSubtreeLeavesItsFormerParentAlone) {
  Engine engine;
  GameObject& root = engine.CreateObject("root");
  GameObject& doomed = engine.CreateObject("doomed", &root.transform());
  GameObject& keep = engine.CreateObject("keep", &root.transform());
  engine.Destroy(doomed);
  // Completes the destruction without running a frame, so the switches of root below happen with
  // doomed already gone.
  engine.FlushEndOfFrame();
  root.SetActive(false);
  EXPECT_FALSE(keep.activeInHierarchy());
  root.SetActive(true);
  EXPECT_TRUE(keep.activeInHierarchy());
}

TEST(ActiveState, OnlyClassesOverridingAHookTakePartInItsPhase) {
  struct UpdateOnly : Component {
    RK_COMPONENT(UpdateOnly)
    void Update() override {}
  };
  struct Contacts : Component {
    RK_COMPONENT(Contacts)
    void OnTriggerExit(Collider&) override {}
  };
  // Overrides nothing itself, so the phases it reports can come from Recorder alone.
  struct Derived : Recorder {
    RK_COMPONENT(Derived)
  };
  struct Plain : Component {
    RK_COMPONENT(Plain)
  };
  EXPECT_EQ(UpdateOnly().Hooks(), Hook::Update);
  EXPECT_EQ(Contacts().Hooks(), Hook::Contacts);
  EXPECT_EQ(Derived().Hooks(), Hook::FixedUpdate | Hook::Update | Hook::LateUpdate) << "inherited overrides count";
  EXPECT_EQ(Plain().Hooks(), Hook::None);
}

struct MidPhaseSwitch : Component {
  RK_COMPONENT(MidPhaseSwitch)
  Ref<GameObject> wake;
  Ref<Component> disable;
  // Lets the test pick the frame of the switch. Update clears it before acting, so one arming
  // gives one switch.
  bool armed = false;
  void Update() override {
    if (!armed) return;
    armed = false;
    if (wake) wake->SetActive(true);
    if (disable) disable->SetEnabled(false);
  }
};

TEST(ActiveState, APhaseThatRanTheSameComponentsForFramesFollowsASwitchInsideIt) {
  // Frames in which nothing changes run the same components without looking at the rest; a
  // switch made by an earlier hook of the phase still counts for the later ones in that phase.
  Engine engine;
  MidPhaseSwitch& toggler = engine.CreateObject("switch").AddComponent<MidPhaseSwitch>();
  GameObject& b = engine.CreateObject("b");
  b.AddComponent<Recorder>("b");
  Recorder& c = engine.CreateObject("c").AddComponent<Recorder>("c");
  toggler.wake = b;
  toggler.disable = c;
  // Quiet frames on both sides of the change let the phases settle on a fixed set of components:
  // first with b, then without it.
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  b.SetActive(false);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));
  toggler.armed = true;
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  // c.FixedUpdate ran before the switch. Within Update the toggler comes first, so b joins that
  // same phase and c drops out of it; b has no FixedUpdate here because that phase was already
  // over.
  EXPECT_EQ(Log(), (std::vector<std::string>{"c.FixedUpdate", "b.OnEnable", "c.OnDisable", "b.Update", "b.LateUpdate"}));
  Log().clear();
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

}  // namespace
}  // namespace rk::test
