/*
 * Drives a kart into the finish trigger in a small physics scene and counts how often the trigger
 * makes it jump. Each row lays out the kart's colliders differently or switches its controller
 * off. The kart first spends a frame well short of the trigger, then its body is placed inside and
 * a few more frames run. A jump is due for each collider that enters, provided it sits below the
 * controller's object and the controller is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/track/objects/FinishJumpTrigger.h"

namespace game::test {
namespace {

// Replaces the jump with a counter, so the trigger's call is seen without the jump itself being
// carried out.
class JumpCountingKart : public CartController {
  RK_COMPONENT(JumpCountingKart)
 public:
  int jumps = 0;
  void FinishJump() override { ++jumps; }
};

TEST(FinishJumpTrigger, SendsTheRacingKartFoundAboveTheEnteringColliderIntoItsJump) {
  struct Row {
    const char* name;
    std::vector<std::string> colliderPaths;  ///< where the kart's colliders sit, below the kart ("" = on it)
    bool racing;  ///< the controller is active; a knocked-out or dead kart's is not
    int expectedJumps;
  };
  const Row rows[] = {
      {"collider on a child", {"Body"}, true, 1},
      {"collider deeper down", {"Visuals/Body"}, true, 1},
      {"each collider that enters", {"Body", "Bumper"}, true, 2},
      {"collider on the controller's own object", {""}, true, 0},
      {"a knocked-out kart coasting in", {"Body", "Bumper"}, false, 0},
  };
  // A fresh engine for each row keeps bodies and contacts of one layout out of the next.
  for (const Row& r : rows) {
    rk::Engine engine;
    rk::LoadPhysicsSettings(engine, std::string(RAMKART_ASSET_DIR) + "/physics.json");

    rk::GameObject& trigger = engine.CreateObject("FinishJumpTrigger");
    trigger.transform().SetPosition(rk::Vec3(0.0f, 2.0f, 0.0f));
    trigger.AddComponent<rk::BoxCollider>(rk::Vec3(16.0f, 8.0f, 3.0f)).SetTrigger(true);
    trigger.AddComponent<FinishJumpTrigger>();

    rk::GameObject& kart = engine.CreateObject("Kart");
    kart.SetLayer(engine.layers().NameToLayer("Cart"));
    kart.transform().SetPosition(rk::Vec3(0.0f, 1.0f, -20.0f));
    rk::Rigidbody& body = kart.AddComponent<rk::Rigidbody>();
    // Kinematic, so gravity can't shift it and it moves only when the test places it.
    body.SetKinematic(true);
    JumpCountingKart& controller = kart.AddComponent<JumpCountingKart>();
    controller.isActive = r.racing;
    for (const std::string& path : r.colliderPaths) {
      rk::GameObject* holder = &kart;
      std::size_t from = 0;
      // Creates one child for each part of the path: "Visuals/Body" makes Visuals, then Body under
      // it. An empty path skips the loop and leaves the collider on the kart itself.
      while (from < path.size()) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        holder = &engine.CreateObject(part, &holder->transform());
        holder->SetLayer(kart.layer());
        from = slash == std::string::npos ? path.size() : slash + 1;
      }
      holder->AddComponent<rk::BoxCollider>(rk::Vec3(1.5f, 1.0f, 2.5f));
    }

    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(controller.jumps, 0) << r.name << ": not yet inside";
    body.SetPosition(rk::Vec3(0.0f, 1.0f, 0.0f));
    // Several frames inside also show that a collider counts once on entering, not again in each
    // frame it stays.
    for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(controller.jumps, r.expectedJumps) << r.name;
  }
}

}  // namespace
}  // namespace game::test
