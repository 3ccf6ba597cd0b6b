#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"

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
  list.Add([&] { list.Add([&] { ++added; }); });
  list.Raise();
  EXPECT_EQ(added, 0);
  list.Raise();
  EXPECT_EQ(added, 1);
}

}  // namespace
}  // namespace rk::test
