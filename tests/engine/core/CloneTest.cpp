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
  EXPECT_NEAR(cloneWheel->transform().position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(cloneWheel->transform().position().z, 5.0f, 1e-5f);
  // The template itself is untouched.
  EXPECT_EQ(rootLink.target.Get(), &wheel);
}

TEST(Clone, InactiveTemplateChildStaysInactiveAndAsleep) {
  Engine engine;
  GameObject& tmpl = engine.CreateTemplate("t");
  GameObject& hidden = engine.CreateObject("hidden", &tmpl.transform());
  hidden.SetActive(false);
  hidden.AddComponent<Linker>();
  GameObject& clone = engine.Instantiate(tmpl);
  GameObject& cloneHidden = clone.transform().GetChild(0).gameObject();
  EXPECT_FALSE(cloneHidden.activeSelf());
  EXPECT_EQ(cloneHidden.GetComponent<Linker>()->awakeCount, 0);
  cloneHidden.SetActive(true);
  EXPECT_EQ(cloneHidden.GetComponent<Linker>()->awakeCount, 1);
}

}  // namespace
}  // namespace rk::test
