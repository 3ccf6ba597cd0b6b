#pragma once
// A small race world for kart tests: physics with the game's layers, a game state for the
// haptics gate, a roster, a track built from spline points, and karts cloned from a template
// the way the roster clones them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/race/ABTestManager.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/race/CartManager.h"
#include "game/core/CollisionEvent.h"
#include "game/race/GameState.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "TheGame.h"

namespace game::test {

class KartFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  rk::Engine engine;

  void SetUp() override {
    engine.random().Seed(3);
    engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
    engine.AddSystem<rk::PhysicsWorld>();
    rk::LoadPhysicsSettings(engine, std::filesystem::path(RAMKART_ASSET_DIR) / "physics.json");
    // A cohort manager whose publisher SDK never reports its start: the race stays in this
    // scene instead of moving through "Preload".
    rk::LocalPublisherSdk::Options sdk;
    sdk.startDelayFrames = 1 << 30;
    sdk.cohort = cohort;
    engine.SetSdk(std::make_unique<rk::LocalPublisherSdk>(engine, sdk));
    ABTestManager& ab = engine.CreateObject("ABTestManager").AddComponent<ABTestManager>();
    // The cohort is read at once; the race scene it then asks for is not part of this world.
    if (cohort) ab.CheckPlayerCohort();
    TheGame().currentGameState = EGameState::PreGame;
    state = &engine.CreateObject("GameState").AddComponent<GameState>();
    roster = &engine.CreateObject("CartManager").AddComponent<CartManager>();
    if (enterPreGame) Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  /// A road along the points, its mesh and colliders built, and made the level's track.
  rk::SplinePath& BuildTrack(const std::vector<rk::SplinePoint>& points) {
    rk::GameObject& track = engine.CreateObject("Track");
    rk::SplinePath& path = track.AddComponent<rk::SplinePath>();
    path.SetPoints(points);
    rk::TrackMeshGenerator& mesh = track.AddComponent<rk::TrackMeshGenerator>();
    mesh.buildOnStart = false;
    mesh.Build();
    track_ = path;
    return path;
  }

  /// A kart template: a sphere-bottomed body on the "Cart" layer with visuals, chassis, glider
  /// and a contact relay. `Controller` is the controller class it carries.
  template <typename Controller>
  rk::GameObject& KartTemplate() {
    rk::GameObject& root = engine.CreateTemplate("Kart");
    root.SetLayer(engine.layers().NameToLayer("Cart"));
    rk::Rigidbody& body = root.AddComponent<rk::Rigidbody>();
    body.SetFreezeRotation(true);
    root.AddComponent<rk::SphereCollider>(0.5f, rk::Vec3(0.0f, 0.5f, 0.0f));
    CollisionEvent& relay = root.AddComponent<CollisionEvent>();
    rk::GameObject& visuals = engine.CreateObject("Visuals", &root.transform());
    rk::GameObject& base = engine.CreateObject("Base", &visuals.transform());
    rk::GameObject& glider = engine.CreateObject("Glider", &visuals.transform());
    glider.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    glider.SetActive(false);
    Cart& cart = root.AddComponent<Cart>();
    cart.rigidbody = body;
    cart.cartVisuals = visuals;
    cart.cartBase = base;
    cart.glider = glider;
    cart.boost = rk::Curve({{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    cart.feverBoost = rk::Curve::Constant(1.0f);
    cart.stunVelocity = rk::Curve::Constant(0.25f);
    cart.cartFlip = rk::Curve::Constant(1.0f);
    cart.gliderToggleScale = rk::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    cart.boostDuration = 1.0f;
    cart.boostStrength = 10.0f;
    cart.rocketImpactDuration = 1.0f;
    cart.gliderOpenDelay = 0.25f;
    cart.gliderToggleDuration = 0.3f;
    if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
    cart.bodyTuning = GameAssets::Get().kartBody;
    Controller& controller = root.AddComponent<Controller>();
    controller.landingDuration = 0.5f;
    relay.onCollisionEnter.Bind(controller, &CartController::OnLandingCollisionEnter);
    return root;
  }

  template <typename Controller>
  Cart& SpawnKart(const rk::Vec3& position) {
    rk::GameObject& kart = engine.Instantiate(KartTemplate<Controller>(), position, rk::kIdentity);
    Cart& cart = *kart.GetComponent<Cart>();
    if (track_) cart.cartController()->SetTrackSpline(track_.Get());
    if constexpr (std::is_same_v<Controller, PlayerCartController>) {
      // The player's kart takes its start place before its first frame; put it back where the
      // test wants it.
      engine.Frame(0.0f);
      cart.SetPosition(position);
    }
    return cart;
  }

  std::optional<std::string> cohort;  ///< set before SetUp to race in an experiment cohort
  /// Set before SetUp to enter PreGame there, before the test's karts exist, so the roster's grid
  /// hold leaves them alone; clear, the test's first frame enters PreGame (and holds its karts).
  bool enterPreGame = false;
  GameState* state = nullptr;
  CartManager* roster = nullptr;
  rk::Ref<rk::SplinePath> track_;
};

}  // namespace game::test
