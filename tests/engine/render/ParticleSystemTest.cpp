/*
 * Drives particle systems through engine frames or through direct Emit() and Simulate() calls, and
 * checks counts, positions and play state without a GL context. The fixture seeds the engine's
 * random source, and Make() builds systems whose particles outlive the test, so that a count shows
 * emission alone. Time advances only through these calls, in steps of 1/60 s, which lets the tests
 * place a check just before or after an event.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace rk {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() { engine.random().Seed(1234); }

  /// A system that keeps every particle it emits for the length of the test.
  ParticleSystem& Make(float rate, std::vector<ParticleSystem::Burst> bursts = {}) {
    GameObject& go = engine.CreateObject("Effect");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.rateOverTime = rate;
    ps.bursts = std::move(bursts);
    // 100 s is far longer than any run here; the longest is 181 frames, about 3 s.
    ps.startLifetime = {100.0f, 100.0f};
    return ps;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }

  Engine engine;
};

TEST_F(ParticleSystemTest, RateOverTimeEmitsThatManyPerSecond) {
  ParticleSystem& ps = Make(30.0f);
  Run(60);
  // Adding up 1/60 steps rounds, so the particle due right at the second may fall on either side.
  EXPECT_NEAR(ps.particleCount(), 30, 1);
  Run(60);
  EXPECT_NEAR(ps.particleCount(), 60, 1);
}

TEST_F(ParticleSystemTest, BurstsComeOutAtTheirTimesAndCycles) {
  // 5 at once, then 3 at 0.5 s and again at 0.75 s.
  ParticleSystem& ps = Make(0.0f, {{0.0f, 5, 1, 0.1f}, {0.5f, 3, 2, 0.25f}});
  // Longer than the 76 frames simulated, so looping cannot repeat the bursts.
  ps.duration = 2.0f;
  // frames counts on from the previous step and expected is the running total: 5, then 5 + 3 = 8,
  // then 11. The checks sit at 0.483 and 0.517 s around the burst at 0.5 s, and at 0.767 s after
  // the one at 0.75 s.
  struct Step {
    int frames;
    int expected;
  };
  const Step steps[] = {{1, 5}, {28, 5}, {2, 8}, {15, 11}, {30, 11}};  // t = 1/60, 29/60, 31/60, 46/60, 76/60
  for (const Step& s : steps) {
    Run(s.frames);
    EXPECT_EQ(ps.particleCount(), s.expected) << "after " << engine.time().frameCount << " frames";
  }
}

TEST_F(ParticleSystemTest, LoopingRepeatsTheBurstsEachCycle) {
  ParticleSystem& ps = Make(0.0f, {{0.0f, 4, 1, 0.1f}});
  ps.duration = 1.0f;
  // The extra frame carries the clock past 3 s, so the fourth burst has come out.
  Run(60 * 3 + 1);
  EXPECT_EQ(ps.particleCount(), 4 * 4);  // at 0, 1, 2 and 3 s
}

TEST_F(ParticleSystemTest, OneShotStopsPlayingWhenItsParticlesAreGone) {
  ParticleSystem& ps = Make(0.0f, {{0.0f, 6, 1, 0.1f}});
  ps.looping = false;
  ps.duration = 0.5f;
  ps.startLifetime = {0.4f, 0.6f};
  ps.stopAction = ParticleSystem::StopAction::Destroy;
  // Tracks the object without relying on ps, which must not be touched once the stop action has
  // destroyed it.
  Ref<GameObject> obj(ps.gameObject());
  Run(1);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 6);
  // 31 frames are 0.517 s, just past the 0.5 s duration. Ten more reach 0.683 s, past the longest
  // lifetime of 0.6 s, so the last particle is gone.
  Run(30);
  EXPECT_FALSE(ps.isEmitting());
  Run(10);
  EXPECT_FALSE(obj.Alive()) << "the finished effect destroys its object";
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLetsParticlesLive) {
  ParticleSystem& ps = Make(60.0f);
  Run(30);
  const int count = ps.particleCount();
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  Run(30);
  // The count staying equal shows both that emission ended and that live particles were kept.
  EXPECT_EQ(ps.particleCount(), count);
  // Unlike the plain Stop() above, this form also removes the live particles, so the count after
  // Play() starts from zero.
  ps.Stop(true, true);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  Run(60);
  EXPECT_NEAR(ps.particleCount(), 60, 1);
}

TEST_F(ParticleSystemTest, EmitAndMaxParticles) {
  ParticleSystem& ps = Make(0.0f);
  ps.playOnAwake = false;
  ps.maxParticles = 10;
  ps.Emit(4);
  EXPECT_EQ(ps.particleCount(), 4);
  ps.Emit(20);
  // 4 + 20 would be 24; whatever exceeds maxParticles is dropped.
  EXPECT_EQ(ps.particleCount(), 10);
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndPlayWithChildren) {
  // Configured while inactive, as a template would be.
  GameObject& parent = engine.CreateObject("Parent");
  parent.SetActive(false);
  auto& root = parent.AddComponent<ParticleSystem>();
  root.playOnAwake = false;
  GameObject& child = engine.CreateObject("Child", &parent.transform());
  auto& sub = child.AddComponent<ParticleSystem>();
  sub.playOnAwake = false;
  // Activation is when playOnAwake takes effect here, so it had to be switched off before this
  // line.
  parent.SetActive(true);
  EXPECT_FALSE(root.isPlaying());
  EXPECT_FALSE(sub.isPlaying());
  root.Play();
  EXPECT_TRUE(sub.isPlaying());
  root.Stop();
  EXPECT_FALSE(sub.isPlaying());

  GameObject& other = engine.CreateObject("Other");
  // On an active object the system is already playing when AddComponent returns.
  EXPECT_TRUE(other.AddComponent<ParticleSystem>().isPlaying());
}

TEST_F(ParticleSystemTest, WorldParticlesStayLocalOnesFollowTheEmitter) {
  ParticleSystem& world = Make(0.0f);
  world.simulationSpace = ParticleSystem::SimulationSpace::World;
  world.startSpeed = {0.0f, 0.0f};
  // Without radius or speed a particle starts at the emitter's origin and stays there, so any
  // offset seen below comes from the simulation space.
  world.radius = 0.0f;
  ParticleSystem& local = Make(0.0f);
  local.startSpeed = {0.0f, 0.0f};
  local.radius = 0.0f;
  world.Emit(1);
  local.Emit(1);
  // The emitters move only after emitting; the world particle must stay at 0, while the bounds of
  // the local one move to 5.
  world.transform().SetPosition({5, 0, 0});
  local.transform().SetPosition({5, 0, 0});
  Run(1);
  EXPECT_NEAR(world.particles()[0].position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(world.boundsMin().x, 0.0f, 1e-5f);
  EXPECT_NEAR(local.boundsMin().x, 5.0f, 1e-5f);  // its local origin is at the emitter
}

TEST_F(ParticleSystemTest, GravityAndConeDirection) {
  ParticleSystem& ps = Make(0.0f);
  ps.simulationSpace = ParticleSystem::SimulationSpace::World;
  ps.gravityModifier = 1.0f;
  ps.coneAngle = 0.0f;
  ps.radius = 0.0f;
  ps.startSpeed = {2.0f, 2.0f};
  ps.transform().SetEulerAngles({0, 90, 0});  // emits along +x
  ps.Emit(1);
  // Sixty steps make one second: gravity adds -9.81 to the vertical speed, and 2 m/s along x
  // covers 2 m.
  for (int i = 0; i < 60; ++i) ps.Simulate(kFrame);
  const ParticleSystem::Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.velocity.x, 2.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
  EXPECT_NEAR(p.position.x, 2.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, SeededRunsReplayExactly) {
  // Each call builds its own engine, so two runs share nothing but the seed, and the positions are
  // compared exactly, with no tolerance.
  auto sample = [](std::uint64_t seed) {
    Engine e;
    e.random().Seed(seed);
    auto& ps = e.CreateObject("Fx").AddComponent<ParticleSystem>();
    ps.shape = ParticleSystem::Shape::Sphere;
    ps.startSpeed = {1.0f, 4.0f};
    for (int i = 0; i < 30; ++i) e.Frame(kFrame);
    std::vector<Vec3> out;
    for (const auto& p : ps.particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(sample(7), sample(7));
  EXPECT_NE(sample(7), sample(8));
}

TEST_F(ParticleSystemTest, CloneCopiesSettingsNotParticles) {
  ParticleSystem& ps = Make(100.0f);
  ps.startColor = {1, 0, 0, 1};
  Run(10);
  // Without live particles in the original, an empty clone would prove nothing.
  ASSERT_GT(ps.particleCount(), 0);
  GameObject& copy = engine.Instantiate(ps.gameObject());
  auto* cps = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(cps, nullptr);
  EXPECT_EQ(cps->particleCount(), 0);
  EXPECT_EQ(cps->startColor, Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(cps->rateOverTime, 100.0f);
}

}  // namespace
}  // namespace rk
