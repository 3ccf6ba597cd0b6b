/*
 * Places components of related and unrelated types on three objects and looks them up by exact
 * class, base class and interface. Each query runs twice, so a remembered answer, including a
 * remembered miss, must equal the first one.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace rk::test {
namespace {

struct Shape : Component {
  RK_COMPONENT(Shape)
};
struct Circle : Shape {
  RK_COMPONENT(Circle)
};
// Not a Component, so finding it depends on the object's real type, not on the component class
// chain.
struct Clickable {
  virtual ~Clickable() = default;
  virtual int Clicks() const = 0;
};
struct ClickableCircle : Circle, Clickable {
  RK_COMPONENT(ClickableCircle)
  int Clicks() const override { return 3; }
};
struct Unrelated : Component {
  RK_COMPONENT(Unrelated)
};

TEST(ComponentLookup, ByTypeFindsDerivedClassesAndInterfacesAndNothingElse) {
  Engine engine;
  GameObject& a = engine.CreateObject("a");
  a.AddComponent<Unrelated>();
  Circle& circle = a.AddComponent<Circle>();
  GameObject& b = engine.CreateObject("b");
  ClickableCircle& clickable = b.AddComponent<ClickableCircle>();
  GameObject& c = engine.CreateObject("c");
  Shape& shape = c.AddComponent<Shape>();
  // Ask twice: the second answer comes from what the first remembered.
  for (int pass = 0; pass < 2; ++pass) {
    // Unrelated was added to this object first, so a lookup that returned the first component
    // would fail here.
    EXPECT_EQ(a.GetComponent<Shape>(), &circle);
    EXPECT_EQ(a.GetComponent<Circle>(), &circle);
    EXPECT_EQ(a.GetComponent<ClickableCircle>(), nullptr);
    EXPECT_EQ(c.GetComponent<Circle>(), nullptr);
    EXPECT_EQ(c.GetComponent<Shape>(), &shape);
    EXPECT_EQ(b.GetComponent<Shape>(), &clickable);
    ASSERT_NE(b.GetComponent<Clickable>(), nullptr);
    EXPECT_EQ(b.GetComponent<Clickable>()->Clicks(), 3);
    EXPECT_EQ(a.GetComponent<Clickable>(), nullptr);
    // Circle and ClickableCircle count as Shapes too, giving 3; leaving out the plain Shape gives
    // 2 Circles.
    EXPECT_EQ(engine.FindObjectsOfType<Shape>().size(), 3u);
    EXPECT_EQ(engine.FindObjectsOfType<Circle>().size(), 2u);
  }
}

}  // namespace
}  // namespace rk::test
