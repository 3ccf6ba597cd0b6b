/*
 * Checks the order, re-entrancy and lifetime rules of CallbackList. Handlers run in the order they
 * were added, and changes made by a handler during a raise are honoured: removed ones are skipped,
 * added ones wait for the next raise. Subscriptions tied to a component end when it is destroyed,
 * while plain ones stay until removed or cleared. Either side may go first, the list or the
 * subscriber.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Engine.h"

namespace rk::test {
namespace {

TEST(CallbackList, RaisesInSubscriptionOrderAndEmptyDoesNothing) {
  CallbackList<int> list;
  list.Raise(1);  // nothing subscribed
  std::vector<std::string> log;
  list.Add([&](int v) { log.push_back(std::to_string(v) + "a"); });
  list.Add([&](int v) { log.push_back(std::to_string(v) + "b"); });
  list.Raise(7);
  EXPECT_EQ(log, (std::vector<std::string>{"7a", "7b"}));
}

TEST(CallbackList, HandlersMayChangeTheListWhileItIsRaised) {
  CallbackList<> list;
  std::vector<std::string> log;
  // Declared ahead of the handlers, which capture them by reference and read them only at the
  // raise, when Add has filled them in.
  CallbackId self = 0, later = 0;
  self = list.Add([&] {
    log.push_back("removes itself, adds one, removes a later one");
    list.Remove(self);
    list.Add([&] { log.push_back("added"); });
    list.Remove(later);
  });
  later = list.Add([&] { log.push_back("later"); });
  list.Add([&] {
    log.push_back("clears");
    // Also drops the handler added earlier in the same raise, so the second raise finds nothing to
    // call.
    list.Clear();
  });
  list.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"removes itself, adds one, removes a later one", "clears"}));
  log.clear();
  list.Raise();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(list.Empty());
}

TEST(CallbackList, AddedDuringRaiseRunsFromTheNextRaise) {
  CallbackList<> list;
  int added = 0;
  // Each raise adds one more counter. The second raise runs the one from the first and adds
  // another that has not run yet, so the count is 1.
  list.Add([&] { list.Add([&] { ++added; }); });
  list.Raise();
  EXPECT_EQ(added, 0);
  list.Raise();
  EXPECT_EQ(added, 1);
}

struct Subscriber : Component {
  RK_COMPONENT(Subscriber)
  std::vector<std::string>* log = nullptr;
  std::string name;
  // Takes an int it does not use, to match the list it is bound to.
  void Note(int) { log->push_back(name); }
};

TEST(CallbackList, ASubscriberDestroyedBeforeTheRaiseIsGoneFromTheList) {
  static CallbackList<int> lasting;  // like a list on a process-wide store
  std::vector<std::string> log;
  {
    Engine engine;
    auto make = [&](const char* n) -> Subscriber& {
      Subscriber& s = engine.CreateObject(n).AddComponent<Subscriber>();
      s.log = &log;
      s.name = n;
      return s;
    };
    Subscriber& first = make("first");
    Subscriber& second = make("second");
    Subscriber& third = make("third");
    lasting.Add(first, [&log](int) { log.push_back("first"); });
    // Bind ties a member function to its component, as Add does with an owner and a lambda; both
    // forms must end with their component.
    lasting.Bind(second, &Subscriber::Note);
    lasting.Add([&log](int) { log.push_back("unowned"); });
    lasting.Bind(third, &Subscriber::Note);
    EXPECT_EQ(lasting.Count(), 4u);

    engine.Destroy(first.gameObject());
    engine.Destroy(second);  // the component alone
    engine.FlushEndOfFrame();
    // "unowned" and "third" are left: one subscriber went with its whole object, the other as a
    // single component.
    EXPECT_EQ(lasting.Count(), 2u);
    lasting.Raise(0);
    EXPECT_EQ(log, (std::vector<std::string>{"unowned", "third"})) << "raising order is still subscription order";
  }
  // The engine's teardown ended the last subscriber's subscription too.
  EXPECT_EQ(lasting.Count(), 1u);
  // The list is static, and the handler still in it refers to the local log, so it must be emptied
  // before the test returns.
  lasting.Clear();
}

TEST(CallbackList, AListThatGoesFirstLeavesItsSubscribersUnharmed) {
  Engine engine;
  Subscriber& s = engine.CreateObject("s").AddComponent<Subscriber>();
  {
    CallbackList<int> shortLived;
    shortLived.Add(s, [](int) {});
  }
  engine.Destroy(s.gameObject());
  engine.FlushEndOfFrame();  // ending the subscription finds the list gone
  // Nothing can be compared here; getting this far without a crash is the result.
  SUCCEED();
}

}  // namespace
}  // namespace rk::test
