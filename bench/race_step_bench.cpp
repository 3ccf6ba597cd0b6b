// Cost of one race frame's physics work: twenty karts each projecting onto a 2 km track and
// setting their velocity every physics step, the Bullet step with the road's mesh collider, and
// the contact dispatch. The populated case adds what a laid-out track carries: 600 static box
// colliders (half of them triggers on the road, half solid beside it) and 2,000 objects without
// colliders; none of them moves, so they should cost next to nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "tests/engine/spline/SplineFixtures.h"

namespace {

// Follows the track at a steady speed in its own lane, as the racers do each step.
class BenchDriver : public game::CartController {
  RK_COMPONENT(BenchDriver)
 public:
  float lane = 0.0f;
  void FixedUpdate() override {
    CartController::FixedUpdate();
    const rk::SplineSample& s = activeSplineSample;
    const float lateral = glm::dot(cart->rigidbody->position() - s.position, s.right);
    cart->SetVelocity(s.forward * cart->acceleration + s.right * (lane - lateral) * 3.0f, true);
  }
};

struct RaceWorld {
  rk::Engine engine;
  std::vector<game::Cart*> karts;
  std::vector<rk::Vec3> grid;  ///< where each kart starts

  /// Back to the grid, so a long run never drives off the end of the track.
  void Restart() {
    for (std::size_t i = 0; i < karts.size(); ++i) karts[i]->SetPosition(grid[i]);
  }

  /// Static boxes along the track, triggers on the road and solid ones beside it, and idle objects.
  void Populate(const rk::SplinePath& path, int colliders, int idle) {
    rk::GameObject& props = engine.CreateObject("Props");
    for (int i = 0; i < colliders; ++i) {
      const bool trigger = i % 2 == 0;
      const rk::SplineSample s = path.Evaluate(0.02 + 0.9 * static_cast<double>(i) / colliders);
      const float side = (i / 2) % 2 == 0 ? 1.0f : -1.0f;
      const rk::Vec3 at = s.position + s.right * (trigger ? side * 2.0f : side * 8.0f) + rk::Vec3(0.0f, 0.6f, 0.0f);
      rk::GameObject& o = engine.CreateObject(trigger ? "Pickup" : "Barrier", &props.transform());
      o.transform().SetPosition(at);
      o.AddComponent<rk::BoxCollider>(rk::Vec3(1.0f)).SetTrigger(trigger);
    }
    rk::GameObject& scenery = engine.CreateObject("Scenery");
    for (int i = 0; i < idle; ++i) {
      rk::GameObject& o = engine.CreateObject("Prop", &scenery.transform());
      o.transform().SetLocalPosition(rk::Vec3(static_cast<float>(i % 50) * 4.0f, 0.0f, static_cast<float>(i / 50) * 4.0f));
    }
  }

  RaceWorld(int kartCount, bool populated) {
    engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
    engine.AddSystem<rk::PhysicsWorld>();
    rk::LoadPhysicsSettings(engine, std::filesystem::path(RAMKART_ASSET_DIR) / "physics.json");
    rk::GameObject& track = engine.CreateObject("Track");
    rk::SplinePath& path = track.AddComponent<rk::SplinePath>();
    path.SetPoints(rk::test::LongTrackPoints());
    rk::TrackMeshGenerator& mesh = track.AddComponent<rk::TrackMeshGenerator>();
    mesh.buildOnStart = false;
    mesh.Build();
    if (populated) Populate(path, 600, 2000);

    rk::GameObject& tmpl = engine.CreateTemplate("Kart");
    tmpl.SetLayer(engine.layers().NameToLayer("Cart"));
    rk::Rigidbody& body = tmpl.AddComponent<rk::Rigidbody>();
    body.SetFreezeRotation(true);
    tmpl.AddComponent<rk::SphereCollider>(0.5f, rk::Vec3(0.0f, 0.5f, 0.0f));
    rk::GameObject& visuals = engine.CreateObject("Visuals", &tmpl.transform());
    engine.CreateObject("Base", &visuals.transform());
    game::Cart& cart = tmpl.AddComponent<game::Cart>();
    cart.rigidbody = body;
    cart.cartVisuals = visuals;
    cart.cartBase = visuals.transform().GetChild(0).gameObject();
    tmpl.AddComponent<BenchDriver>();

    for (int i = 0; i < kartCount; ++i) {
      const double percent = 0.01 + 0.004 * i;
      const rk::SplineSample s = path.Evaluate(percent);
      const float lane = static_cast<float>(i % 5) * 1.6f - 3.2f;
      grid.push_back(s.position + s.right * lane + rk::Vec3(0, 0.02f, 0));
      rk::GameObject& kart = engine.Instantiate(tmpl, grid.back(), rk::kIdentity);
      game::Cart& c = *kart.GetComponent<game::Cart>();
      auto* driver = kart.GetComponent<BenchDriver>();
      driver->SetTrackSpline(&path);
      driver->lane = lane;
      c.acceleration = c.initialAcceleration = 20.0f + static_cast<float>(i % 4);
      c.SetActive(true, false, true);
      driver->SetControllerActive(true);
      karts.push_back(&c);
    }
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);  // settle onto the road
  }
};

void BM_RaceFrame(benchmark::State& state) {
  const bool populated = state.range(1) != 0;
  RaceWorld world(static_cast<int>(state.range(0)), populated);
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 1800 == 0) {  // 30 s of racing, about 600 m
      state.PauseTiming();
      world.Restart();
      state.ResumeTiming();
    }
    world.engine.Frame(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(world.karts.front()->rigidbody->position());
  state.SetLabel(std::to_string(state.range(0)) + " karts, one physics step a frame" +
                 (populated ? ", 600 static colliders and 2000 idle objects" : ""));
}
BENCHMARK(BM_RaceFrame)->Args({8, 0})->Args({20, 0})->Args({20, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
