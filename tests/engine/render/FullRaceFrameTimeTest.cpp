// Frame time of a synthetic full race at phone resolution: 20 karts of 15 parts, about 200 track
// objects, a 1.5 km road, sky, fog, sun, shadows, trails and effects. Prints the average.
// RAMKART_RENDER_BENCH_FRAMES sets the number of frames measured (default 240).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "GlTestContext.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace rk {
namespace {

constexpr float kTrackLength = 1500.0f;

// s is the distance along z, not the arc length, while x swings by up to 40 and y by up to 8. For
// s = 150 the point is about (33.7, 4.9, 150). The formula has no end, so values past the track
// length still work.
Vec3 RoadPoint(float s) { return {40.0f * std::sin(s / 150.0f), 8.0f * std::sin(s / 230.0f), s}; }
// Looks from s to a point 1 m further along z, so the direction can never have zero length.
Quat RoadRotation(float s) { return LookRotation(RoadPoint(s + 1.0f) - RoadPoint(s), Vec::Up); }

/// The road as one mesh, as the track generator makes it: a strip every 2 m with kerbs and
/// edge lines in vertex colours, plus the sides of the raised road.
MeshPtr BuildRoad() {
  auto m = std::make_shared<MeshData>();
  // Offsets across the road, mirrored about the middle: outer kerb edges at 6 and 5, edge lines
  // from 4.7 to 4.5, and the driving surface between. The loops below pick height and colour by
  // position in this array, so its order matters.
  const float cross[] = {-6.0f, -5.0f, -4.7f, -4.5f, 4.5f, 4.7f, 5.0f, 6.0f};
  const Color dark{0.16f, 0.16f, 0.19f, 1}, white{0.95f, 0.95f, 0.95f, 1}, red{0.9f, 0.15f, 0.15f, 1};
  const int rows = static_cast<int>(kTrackLength / 2.0f);
  // Runs to rows inclusive: 750 strips need 751 cross-sections.
  for (int r = 0; r <= rows; ++r) {
    const float s = static_cast<float>(r) * 2.0f;
    const Vec3 c = RoadPoint(s);
    const Quat q = RoadRotation(s);
    // Integer division holds the colour for two rows, so the kerb changes every 4 m: rows 0 and 1
    // are red, 2 and 3 white.
    const bool kerbRed = (r / 2) % 2 == 0;
    for (int k = 0; k < 8; ++k) {
      // Only the two outermost points are lifted, which makes the kerb slope up by 0.1 towards the
      // edge.
      m->positions.push_back(c + q * Vec3(cross[k], (k == 0 || k == 7) ? 0.1f : 0.0f, 0.0f));
      m->normals.push_back(q * Vec::Up);
      m->uvs.emplace_back(static_cast<float>(k) / 7.0f, s / 10.0f);
      const bool kerb = k == 0 || k == 1 || k == 6 || k == 7;
      const bool line = k == 2 || k == 5;
      m->colors.push_back(kerb ? (kerbRed ? red : white) : line ? white : dark);
    }
    // Sides hanging down below the road.
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? -6.0f : 6.0f;
      m->positions.push_back(c + q * Vec3(x, 0.1f, 0.0f));
      m->positions.push_back(c + q * Vec3(x, -3.0f, 0.0f));
      // The side walls repeat the road's edge positions as separate vertices because they need
      // their own normals and colour. The upper one sits at 0.1, the height of the kerb edge, so
      // no gap opens.
      for (int i = 0; i < 2; ++i) {
        m->normals.push_back(q * (side == 0 ? Vec::Left : Vec::Right));
        m->uvs.emplace_back(0.0f, 0.0f);
        m->colors.push_back({0.45f, 0.38f, 0.30f, 1});
      }
    }
  }
  // Vertices per cross-section: eight for the surface, then top and bottom of the left side (8, 9)
  // and of the right side (10, 11). It must match what the loop above pushes, or every index below
  // is off.
  const std::uint32_t stride = 12;
  // Stops one short of the last cross-section, since each strip joins row r to row r + 1. For r =
  // 1, a is 12 and b is 24.
  for (int r = 0; r < rows; ++r) {
    const std::uint32_t a = static_cast<std::uint32_t>(r) * stride, b = a + stride;
    // Counter-clockwise seen from outside: up for the surface, outwards for the sides.
    for (std::uint32_t k = 0; k < 7; ++k) m->indices.insert(m->indices.end(), {a + k, b + k + 1, b + k, a + k, a + k + 1, b + k + 1});
    m->indices.insert(m->indices.end(), {a + 8, b + 8, b + 9, a + 8, b + 9, a + 9});
    m->indices.insert(m->indices.end(), {a + 10, a + 11, b + 11, a + 10, b + 11, b + 10});
  }
  m->version = 1;
  return m;
}

// Fills an engine with the race in Build() and then moves karts and camera in Advance(), which
// needs Build() to have run because it uses the camera pointer. It holds a reference to the engine
// and plain pointers to objects made by it, so the engine must outlive the scene.
class Scene {
 public:
  explicit Scene(Engine& e) : engine(e) {}

  // Position, angles and scale are local to parent; a null parent makes a root object. Mesh and
  // material are passed as shared handles, so many parts can use the same ones.
  GameObject& Part(const char* name, const MeshPtr& mesh, const MaterialPtr& mat, Transform* parent, const Vec3& pos,
                   const Vec3& euler = Vec3(0.0f), const Vec3& scale = Vec3(1.0f)) {
    GameObject& go = engine.CreateObject(name, parent);
    go.transform().SetLocalPosition(pos);
    go.transform().SetLocalEulerAngles(euler);
    go.transform().SetLocalScale(scale);
    go.AddComponent<MeshFilter>().mesh = mesh;
    go.AddComponent<MeshRenderer>(mat);
    return go;
  }

  void Build() {
    Renderer& r = engine.System<Renderer>();
    SkyGradient sky;
    r.settings().skybox = Material::Sky(sky);
    r.settings().fog = true;
    r.settings().fogStartDistance = 80.0f;
    r.settings().fogEndDistance = 350.0f;
    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();

    // The base colour is white because the road's colours sit in its vertices.
    auto roadMat = Material::Lit(Color(1.0f));
    roadMat->vertexColors = true;
    Part("Road", BuildRoad(), roadMat, nullptr, Vec3(0.0f));
    // 750 is half the track length, so the 1800 m plane reaches past both ends of the road.
    Part("Ground", Primitives::Plane({600, 1800}, 8), Material::Lit({0.45f, 0.75f, 0.35f, 1}), nullptr, {0, -6, 750});

    // Karts.
    const MeshPtr box = Primitives::Box(), wheel = Primitives::Cylinder(0.5f, 1.0f, 10), capsule = Primitives::Capsule(),
                  sphere = Primitives::Sphere(0.5f, 10, 6), torus = Primitives::Torus(0.5f, 0.08f, 12, 6),
                  cone = Primitives::Cone();
    const MaterialPtr black = Material::Lit({0.1f, 0.1f, 0.1f, 1}), grey = Material::Lit({0.6f, 0.6f, 0.65f, 1}),
                      skin = Material::Lit({0.95f, 0.75f, 0.6f, 1});
    auto flame = Material::Unlit({1.0f, 0.6f, 0.1f, 1});
    for (int k = 0; k < 20; ++k) {
      GameObject& kart = engine.CreateObject("Kart");
      Transform* t = &kart.transform();
      // Spreads the 20 karts around one colour circle. The three sines are a third of a turn apart
      // and are scaled into 0..1, so kart 0 gets about (0.5, 0.93, 0.06). Each kart therefore has
      // its own body material, while black, grey and skin are shared.
      const float hue = static_cast<float>(k) / 20.0f;
      auto body = Material::Lit({0.5f + 0.5f * std::sin(hue * 6.28f), 0.5f + 0.5f * std::sin(hue * 6.28f + 2.1f),
                                 0.5f + 0.5f * std::sin(hue * 6.28f + 4.2f), 1});
      Part("Body", box, body, t, {0, 0.45f, 0}, {}, {1.4f, 0.4f, 2.4f});
      Part("Nose", box, body, t, {0, 0.4f, 1.35f}, {0, 0, 0}, {1.0f, 0.3f, 0.5f});
      Part("Spoiler", box, body, t, {0, 0.95f, -1.1f}, {}, {1.5f, 0.08f, 0.4f});
      // w % 2 picks the side and w < 2 the front axle: 0 is front left, 3 is rear right. The 90
      // degree roll about z lays the mesh's y axis along the axle.
      for (int w = 0; w < 4; ++w)
        Part("Wheel", wheel, black, t, {w % 2 ? 0.8f : -0.8f, 0.35f, w < 2 ? 0.8f : -0.8f}, {0, 0, 90}, {0.7f, 0.35f, 0.7f});
      Part("Seat", box, black, t, {0, 0.75f, -0.4f}, {}, {0.6f, 0.5f, 0.5f});
      Part("Driver", capsule, body, t, {0, 1.0f, -0.2f}, {}, {0.5f, 0.45f, 0.5f});
      Part("Head", sphere, skin, t, {0, 1.55f, -0.2f}, {}, Vec3(0.5f));
      Part("Helmet", sphere, grey, t, {0, 1.62f, -0.25f}, {}, Vec3(0.55f));
      Part("SteeringWheel", torus, black, t, {0, 1.0f, 0.3f}, {60, 0, 0}, Vec3(0.5f));
      Part("ExhaustL", wheel, grey, t, {-0.3f, 0.5f, -1.3f}, {90, 0, 0}, {0.2f, 0.4f, 0.2f});
      Part("ExhaustR", wheel, grey, t, {0.3f, 0.5f, -1.3f}, {90, 0, 0}, {0.2f, 0.4f, 0.2f});
      Part("Bumper", box, grey, t, {0, 0.3f, 1.55f}, {}, {1.2f, 0.15f, 0.15f});
      auto& shadow = kart.AddComponent<BlobShadow>();
      shadow.radius = 1.6f;
      // The marks sit at the rear wheels, x = 0.8 either side and z = -0.8, and 0.02 above the
      // kart's origin so they do not coincide with the road surface.
      for (int side = 0; side < 2; ++side) {
        GameObject& mark = engine.CreateObject("SkidMark", t);
        mark.transform().SetLocalPosition({side ? 0.8f : -0.8f, 0.02f, -0.8f});
        auto& trail = mark.AddComponent<TrailRenderer>();
        trail.alignment = TrailRenderer::Alignment::Flat;
        // At the 25 m/s used by Advance() this leaves about 25 m of trail behind each wheel.
        trail.time = 1.0f;
        trail.startWidth = trail.endWidth = 0.25f;
        trail.startColor = {0, 0, 0, 0.5f};
        trail.endColor = {0, 0, 0, 0};
      }
      GameObject& fx = engine.CreateObject("Boost", t);
      fx.transform().SetLocalPosition({0, 0.5f, -1.5f});
      // Particles leave along the local z axis, so half a turn about y sends them out behind the
      // kart.
      fx.transform().SetLocalEulerAngles({0, 180, 0});
      auto& ps = fx.AddComponent<ParticleSystem>();
      // With lifetimes of 0.2 to 0.35 s this keeps about 11 particles alive per kart, some 220 for
      // the field.
      ps.rateOverTime = 40.0f;
      ps.startLifetime = {0.2f, 0.35f};
      ps.startSpeed = {3.0f, 5.0f};
      ps.startSize = {0.3f, 0.5f};
      ps.coneAngle = 10.0f;
      ps.radius = 0.1f;
      // In world space the flames stay where they were emitted and trail behind the moving kart.
      ps.simulationSpace = ParticleSystem::SimulationSpace::World;
      ps.colorOverLifetime = Gradient::TwoColor({1, 0.8f, 0.2f, 1}, {1, 0.2f, 0.0f, 0});
      ps.blendMode = ParticleSystem::BlendMode::Additive;
      karts.push_back(&kart);
    }

    // Track objects, from 40 m to the end.
    const MeshPtr coin = Primitives::Cylinder(0.5f, 0.12f, 14), crate = Primitives::Box(Vec3(1.2f)),
                  barrel = Primitives::Cylinder(0.45f, 1.1f, 12), pad = Primitives::Box({3.0f, 0.1f, 3.0f});
    const MaterialPtr gold = Material::Lit({1.0f, 0.8f, 0.1f, 1}), orange = Material::Lit({1.0f, 0.5f, 0.1f, 1}),
                      brown = Material::Lit({0.55f, 0.35f, 0.2f, 1}), red = Material::Lit({0.85f, 0.1f, 0.1f, 1}),
                      cyan = Material::Unlit({0.2f, 0.95f, 1.0f, 1});
    gold->emission = 0.3f;
    auto itemBox = Material::Lit({0.8f, 0.4f, 1.0f, 0.7f});
    itemBox->transparent = true;
    for (int i = 0; i < 200; ++i) {
      // Objects stand (1500 - 60) / 200 = 7.2 m apart, the first at 40 m and the last at 1472.8 m.
      const float s = 40.0f + static_cast<float>(i) * (kTrackLength - 60.0f) / 200.0f;
      GameObject& holder = engine.CreateObject("TrackObject");
      holder.transform().SetPosition(RoadPoint(s));
      holder.transform().SetRotation(RoadRotation(s));
      Transform* t = &holder.transform();
      // Scatters the objects over nine lanes from -4 to 4 without random numbers: i = 0, 1, 2, 3
      // gives -4, 3, 1, -1.
      const float x = static_cast<float>((i * 7) % 9) - 4.0f;
      // Cycles through six kinds, so the first two occur 34 times and the others 33 times. With
      // five coins per coin row that makes 336 meshes.
      switch (i % 6) {
        case 0:
          for (int c = 0; c < 5; ++c) Part("Coin", coin, gold, t, {x, 1.0f, static_cast<float>(c) * 3.0f}, {0, 0, 90});
          break;
        case 1: Part("Cone", cone, orange, t, {x, 0.5f, 0}); break;
        case 2: Part("Crate", crate, brown, t, {x, 0.6f, 0}); break;
        case 3: Part("Barrel", barrel, red, t, {x, 0.55f, 0}); break;
        // Halving x keeps the pad's centre within 2 m of the middle, so the 3 m wide pad stays
        // inside the edge lines.
        case 4: Part("BoostPad", pad, cyan, t, {x * 0.5f, 0.05f, 0}); break;
        case 5: {
          Part("ItemBox", crate, itemBox, t, {x, 1.0f, 0}, {20, 45, 0});
          GameObject& sparkle = engine.CreateObject("Sparkle", t);
          sparkle.transform().SetLocalPosition({x, 1.0f, 0});
          auto& ps = sparkle.AddComponent<ParticleSystem>();
          ps.rateOverTime = 8.0f;
          ps.shape = ParticleSystem::Shape::Sphere;
          ps.startSpeed = {0.2f, 0.6f};
          ps.startSize = {0.2f, 0.3f};
          break;
        }
      }
    }

    GameObject& camObj = engine.CreateObject("Camera");
    camObj.tag = "MainCamera";
    camera = &camObj.AddComponent<Camera>();
    // Lies beyond the fog end of 350, so whatever the far plane cuts off is past the fog distance.
    camera->farClipPlane = 400.0f;
    GameObject& lines = engine.CreateObject("SpeedLines", &camObj.transform());
    lines.transform().SetLocalPosition({0, 0, 12});
    // The emitter hangs 12 m in front of the camera and is turned round, so the streaks fly
    // towards the viewer. At 30 to 40 m/s for 0.3 to 0.4 s they cover 9 to 16 m.
    lines.transform().SetLocalEulerAngles({0, 180, 0});
    auto& speed = lines.AddComponent<ParticleSystem>();
    speed.renderMode = ParticleSystem::RenderMode::Stretched;
    speed.blendMode = ParticleSystem::BlendMode::Additive;
    speed.rateOverTime = 30.0f;
    speed.radius = 4.0f;
    speed.coneAngle = 5.0f;
    speed.startSpeed = {30, 40};
    speed.startSize = {0.05f, 0.08f};
    speed.startLifetime = {0.3f, 0.4f};
  }

  /// Karts run along the road in a pack, the camera chases the first one.
  void Advance(float seconds) {
    distance += 25.0f * seconds;
    for (std::size_t k = 0; k < karts.size(); ++k) {
      // k / 4 is an integer division, giving rows of four karts 6 m apart. Kart 5 is in row 1,
      // lane 1: 6 m ahead and 1 * 2.5 - 3.75 = -1.25 m sideways. Wrapping 10 m before the end
      // keeps the karts, and the point RoadRotation() looks ahead to, on the road mesh.
      const float s = std::fmod(distance + static_cast<float>(k / 4) * 6.0f, kTrackLength - 10.0f);
      const Quat q = RoadRotation(s);
      karts[k]->transform().SetPositionAndRotation(RoadPoint(s) + q * Vec3(static_cast<float>(k % 4) * 2.5f - 3.75f, 0, 0), q);
    }
    const float lead = std::fmod(distance, kTrackLength - 10.0f);
    const Quat q = RoadRotation(lead);
    // The camera follows the rearmost row from 6 m behind and 4 m above, so the other rows, up to
    // 24 m further on, are in front of it.
    camera->transform().SetPosition(RoadPoint(lead) + q * Vec3(0, 4, -6));
    camera->transform().LookAt(RoadPoint(lead + 12.0f));
  }

  Engine& engine;
  std::vector<GameObject*> karts;
  Camera* camera = nullptr;
  float distance = 0.0f;
};

// No frame time is asserted; the test fails only on a GL or renderer error and otherwise reports
// its figures.
TEST(RenderFrameTime, FullRaceSceneAtPhoneResolution) {
  constexpr int kW = 720, kH = 1280;
  // Declared before the engine so that it is destroyed after it, and the context is still there
  // while the engine goes down.
  test::GlTestContext gl(kW, kH);
  if (!gl.ok()) GTEST_SKIP() << "no GL context could be created: " << gl.error();
  Engine engine;
  // A fixed seed gives the particles the same random sequence in each run, which keeps timings
  // comparable.
  engine.random().Seed(42);
  engine.screen() = {kW, kH};
  Renderer& renderer = engine.System<Renderer>();
  engine.SetRenderEnabled(true);
  Scene scene(engine);
  scene.Build();

  int frames = 240;
  // atoi returns 0 for text that is not a number; the lower limit of 1 keeps the averages below
  // from dividing by zero.
  if (const char* env = std::getenv("RAMKART_RENDER_BENCH_FRAMES")) frames = std::max(std::atoi(env), 1);
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 30; ++i) {  // warm up: shaders, uploads, particles and trails filling in
    scene.Advance(dt);
    engine.Frame(dt);
    gl.Swap();
  }
  // Waits for the warm-up's remaining GPU work, which would otherwise be charged to the first
  // measured frame.
  glFinish();
  std::vector<double> ms;
  double submitMs = 0.0;  ///< update and draw calls, before waiting for the rasteriser
  Renderer::Stats worst;
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    scene.Advance(dt);
    engine.Frame(dt);
    submitMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    gl.Swap();
    // Blocks until the GPU has finished, so that ms holds the whole cost of this frame and none of
    // it spills into the next.
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // Copies the statistics of the frame with the most draw calls; on a tie the earlier frame is
    // kept.
    if (renderer.stats().drawCalls > worst.drawCalls) worst = renderer.stats();
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(renderer.error(), "");
  if (const char* dir = std::getenv("RAMKART_RENDER_TEST_SHOTS")) {
    // After a swap the back buffer's contents are undefined, so another frame is drawn and read
    // back before swapping. It is outside the measured loop.
    engine.Frame(dt);
    Image::FromFramebuffer(kW, kH).SavePng(std::filesystem::path(dir) / "FullRace.png");
  }
  double sum = 0.0;
  for (double v : ms) sum += v;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double avg = sum / static_cast<double>(ms.size());
  // The index is cut to a whole number: for 240 frames 239 * 0.95 = 227.05 picks entry 227, and a
  // single frame picks entry 0.
  const double p95 = sorted[static_cast<std::size_t>(static_cast<double>(sorted.size() - 1) * 0.95)];
  std::printf("full race %dx%d: %d frames, average %.2f ms (%.1f fps), 95th percentile %.2f ms, of which "
              "update and submit %.2f ms; busiest frame %d draw calls, %d meshes drawn, %d culled, %lld triangles, "
              "%d particles, %d road chunks culled\n",
              kW, kH, frames, avg, 1000.0 / avg, p95, submitMs / frames, worst.drawCalls, worst.instances, worst.culled, worst.triangles,
              worst.particles, worst.culledChunks);
  ::testing::Test::RecordProperty("averageFrameMs", std::to_string(avg));
  // Has to happen while the context is still current, since deleting GL objects needs one.
  renderer.ReleaseGpuResources();
}

}  // namespace
}  // namespace rk
