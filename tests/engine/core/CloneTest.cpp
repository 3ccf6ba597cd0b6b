/*
 * Checks what Instantiate does with a copied tree: references and callback bindings to objects
 * inside it must lead to the clone's own parts, while those to objects outside stay as they are.
 * The engine learns of a component's references through its Visit, so one that Visit leaves out
 * still points into the original, and the clone audit reports it. Also covered are when a clone's
 * components wake, and that routines stay with the component that started them.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace rk::test {
namespace {

struct Linker : Component {
  RK_COMPONENT(Linker)
  Ref<GameObject> target;
  Ref<Linker> peer;
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
  // Listing both references here is what lets Instantiate remap them. A new Ref field has to be
  // added to this call as well.
  void Visit(FieldVisitor& v) override { v(target, peer); }
};

TEST(Clone, ReferencesInsideTheTemplateAreRemappedAndOutsideOnesKept) {
  Engine engine;
  GameObject& outside = engine.CreateObject("outside");
  GameObject& tmpl = engine.CreateTemplate("kart");
  GameObject& wheel = engine.CreateObject("wheel", &tmpl.transform());
  wheel.transform().SetLocalPosition({1, 0, 0});
  Linker& rootLink = tmpl.AddComponent<Linker>();
  Linker& wheelLink = wheel.AddComponent<Linker>();
  rootLink.target = wheel;
  rootLink.peer = wheelLink;
  wheelLink.target = outside;
  EXPECT_EQ(rootLink.awakeCount, 0);  // templates never wake
  // Two Linkers exist by now, but both belong to the template, and the search passes over those.
  EXPECT_EQ(engine.FindObjectOfType<Linker>(), nullptr);

  GameObject& clone = engine.Instantiate(tmpl, Vec3{0, 0, 5}, kIdentity);
  Linker* cloneLink = clone.GetComponent<Linker>();
  ASSERT_NE(cloneLink, nullptr);
  GameObject* cloneWheel = &clone.transform().GetChild(0).gameObject();
  EXPECT_EQ(cloneLink->target.Get(), cloneWheel);
  EXPECT_EQ(cloneLink->peer.Get(), cloneWheel->GetComponent<Linker>());
  EXPECT_EQ(cloneWheel->GetComponent<Linker>()->target.Get(), &outside);
  EXPECT_EQ(cloneLink->awakeCount, 1);
  EXPECT_FALSE(clone.isTemplate());
  // The wheel's local offset (1, 0, 0) under a clone placed at (0, 0, 5) gives the world position
  // (1, 0, 5).
  EXPECT_NEAR(cloneWheel->transform().position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(cloneWheel->transform().position().z, 5.0f, 1e-5f);
  // The template itself is untouched.
  EXPECT_EQ(rootLink.target.Get(), &wheel);
}

TEST(Clone, InactiveTemplateChildStaysInactiveAndAsleep) {
  Engine engine;
  GameObject& tmpl = engine.CreateTemplate("t");
  GameObject& hidden = engine.CreateObject("hidden", &tmpl.transform());
  // Switched off before the Linker is added. The clone takes over this flag, so its Linker sleeps
  // through Instantiate and wakes at the first SetActive(true).
  hidden.SetActive(false);
  hidden.AddComponent<Linker>();
  GameObject& clone = engine.Instantiate(tmpl);
  GameObject& cloneHidden = clone.transform().GetChild(0).gameObject();
  EXPECT_FALSE(cloneHidden.activeSelf());
  EXPECT_EQ(cloneHidden.GetComponent<Linker>()->awakeCount, 0);
  cloneHidden.SetActive(true);
  EXPECT_EQ(cloneHidden.GetComponent<Linker>()->awakeCount, 1);
}

struct Ticker : Component {
  RK_COMPONENT(Ticker)
  RoutineHandle loop;
  int ticks = 0;
  // Has no end of its own: it counts once per frame until StopRoutine ends it, which makes `ticks`
  // a sign of whether it still runs.
  Routine Tick() {
    while (true) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  // The handle is listed so that cloning can clear it; a plain copy would name a routine of the
  // original.
  void Visit(FieldVisitor& v) override { v(loop); }
};

TEST(Clone, ACloneOfALiveObjectStartsWithNoRoutinesAndCannotStopTheOriginals) {
  Engine engine;
  GameObject& live = engine.CreateObject("live");
  Ticker& original = live.AddComponent<Ticker>();
  original.loop = original.StartRoutine(original.Tick());
  ASSERT_EQ(engine.routineCount(), 1u);

  Ticker& copy = *engine.Instantiate(live).GetComponent<Ticker>();
  EXPECT_EQ(engine.routineCount(), 1u) << "routines are not copied";
  EXPECT_FALSE(copy.loop) << "the copied handle is cleared";
  EXPECT_TRUE(original.RoutineRunning(original.loop));

  // Even a handle of the original's, handed over by hand, is not the clone's to stop.
  copy.StopRoutine(original.loop);
  // The handle's routine is running, yet the answer is false, because the question is put to a
  // component that did not start it.
  EXPECT_FALSE(copy.RoutineRunning(original.loop));
  EXPECT_TRUE(original.RoutineRunning(original.loop));
  // Read just before the frame, so the check holds whether or not StartRoutine already ran the
  // body up to its first co_await.
  const int before = original.ticks;
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(original.ticks, before + 1);
  original.StopRoutine(original.loop);
  EXPECT_EQ(engine.routineCount(), 0u);
}

struct Relay : Component {
  RK_COMPONENT(Relay)
  CallbackList<int> fired;
  void Visit(FieldVisitor& v) override { v(fired); }
};

struct Listener : Component {
  RK_COMPONENT(Listener)
  std::vector<int> heard;
  void Hear(int n) { heard.push_back(n); }
};

TEST(Clone, BindingsInsideATemplateAreClonedAndRemapped) {
  Engine engine;
  Listener& outside = engine.CreateObject("outside").AddComponent<Listener>();
  GameObject& tmpl = engine.CreateTemplate("button");
  Relay& relay = tmpl.AddComponent<Relay>();
  Listener& inside = engine.CreateObject("label", &tmpl.transform()).AddComponent<Listener>();
  // Bind takes the object apart from the method, so cloning can swap the object for its copy. The
  // lambda added below hides what it captures, and is left out of clones.
  relay.fired.Bind(inside, &Listener::Hear);
  relay.fired.Bind(outside, &Listener::Hear);
  int plain = 0;
  relay.fired.Add([&plain](int) { ++plain; });  // a plain handler stays with the template

  GameObject& a = engine.Instantiate(tmpl);
  GameObject& b = engine.Instantiate(tmpl);
  a.GetComponent<Relay>()->fired.Raise(1);
  b.GetComponent<Relay>()->fired.Raise(2);
  // Each clone's raise reaches its own label: a hears 1 and b hears 2. The outside listener is
  // shared and hears both.
  EXPECT_EQ(a.transform().GetChild(0).gameObject().GetComponent<Listener>()->heard, std::vector<int>{1});
  EXPECT_EQ(b.transform().GetChild(0).gameObject().GetComponent<Listener>()->heard, std::vector<int>{2});
  EXPECT_EQ(outside.heard, (std::vector<int>{1, 2})) << "a binding to an object outside the template is kept";
  EXPECT_TRUE(inside.heard.empty());
  EXPECT_EQ(plain, 0);

  // A cloned binding ends with the cloned subscriber.
  engine.Destroy(a.transform().GetChild(0).gameObject());
  engine.FlushEndOfFrame();
  // The clone began with two bindings, to its label and to the outside listener. Destroying the
  // label removes the first and leaves one.
  EXPECT_EQ(a.GetComponent<Relay>()->fired.Count(), 1u);
}

}  // namespace
}  // namespace rk::test

namespace rk::test {
namespace {

/// Holds references its description forgets: one Ref, one in a list, one bound callback list.
struct Forgetful : Component {
  RK_COMPONENT(Forgetful)
  Ref<GameObject> listed;
  Ref<GameObject> forgotten;
  std::vector<Ref<Linker>> forgottenList;
  CallbackList<> forgottenEvent;
  // Names only one of the four members that can hold a reference, so the other three are what the
  // audit has to find.
  void Visit(FieldVisitor& v) override { v(listed); }
};

TEST(CloneAudit, FindsEveryCopiedReferenceLeftPointingIntoTheOriginal) {
  Engine engine;
  // Must be on before Instantiate, since the findings are gathered as clones are made.
  engine.AuditClones(true);
  GameObject& tmpl = engine.CreateTemplate("kart");
  GameObject& wheel = engine.CreateObject("wheel", &tmpl.transform());
  Linker& link = wheel.AddComponent<Linker>();
  Forgetful& f = tmpl.AddComponent<Forgetful>();
  f.listed = wheel;
  f.forgotten = wheel;
  f.forgottenList.emplace_back(link);
  // Awake serves merely as a method without arguments, which is what CallbackList<> can bind.
  f.forgottenEvent.Bind(link, &Linker::Awake);

  engine.Instantiate(tmpl);
  const std::vector<std::string>& found = engine.cloneAuditFindings();
  // One finding each for `forgotten`, the list entry and the bound callback. `listed` also pointed
  // at the wheel, but was remapped and gives none.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_NE(found[0].find("Forgetful on 'kart' (a clone of 'kart') copied a reference to 'wheel' in the original"), std::string::npos)
      << found[0];
  EXPECT_NE(found[1].find("Linker on 'wheel'"), std::string::npos) << found[1];

  // Once the description lists them, the clone is clean.
  struct Complete : Forgetful {
    // The override replaces the inherited Visit instead of adding to it, so it has to name
    // `listed` again too.
    RK_COMPONENT(Complete)
    void Visit(FieldVisitor& v) override { v(listed, forgotten, forgottenList, forgottenEvent); }
  };
  GameObject& second = engine.CreateTemplate("second");
  GameObject& part = engine.CreateObject("part", &second.transform());
  Complete& c = second.AddComponent<Complete>();
  c.forgotten = part;
  c.forgottenList.emplace_back(part.AddComponent<Linker>());
  // Findings of the first clone stay in the list, so a clone without leftovers shows as a count
  // that does not grow, not as an empty list.
  const std::size_t before = found.size();
  engine.Instantiate(second);
  EXPECT_EQ(engine.cloneAuditFindings().size(), before);
}

}  // namespace
}  // namespace rk::test
