/*
 * Renders small scenes through the engine into a real GL context and checks the pixels read back,
 * along with the renderer's counters. The fixture builds camera, sun, sky, road and box afresh for
 * a test, which then changes the scene or the settings and calls RenderFrame to advance the engine
 * one step and read the framebuffer. PixelAt uses the camera's own projection to find where a
 * world point should appear, so a mismatch between camera maths and drawing shows up as a wrong
 * colour. Without a GL context the tests are skipped.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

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
#include "engine/render/TrailRenderer.h"

namespace rk {
namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 320;

/// A small race-like scene: a gradient sky, a dark road running away from the camera, a lit box.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl = std::make_unique<test::GlTestContext>(kWidth, kHeight);
    // Skipping returns from SetUp here; the test body does not run but TearDown still does, with
    // renderer still null.
    if (!gl->ok()) GTEST_SKIP() << "no GL context could be created: " << gl->error();
    engine.screen() = {kWidth, kHeight};
    renderer = &engine.System<Renderer>();
    engine.SetRenderEnabled(true);

    GameObject& camObj = engine.CreateObject("Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({0, 3, -8});
    camObj.transform().SetEulerAngles({8, 0, 0});
    cam = &camObj.AddComponent<Camera>();

    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>().intensity = 1.0f;

    SkyGradient sky;
    sky.top = {0.10f, 0.35f, 0.90f, 1.0f};
    sky.horizon = {0.85f, 0.90f, 1.0f, 1.0f};
    renderer->settings().skybox = Material::Sky(sky);

    Add("Road", Primitives::Plane({10, 400}), Material::Unlit(road), {0, 0, 190});
    // Two units wide and centred at z = 8, so the face towards the camera lies at z = 7, where the
    // tests sample it.
    box = &Add("Box", Primitives::Box(Vec3(2.0f)), Material::Lit({0.9f, 0.1f, 0.1f, 1.0f}), {0, 1, 8});
  }
  void TearDown() override {
    // Must happen while the context still exists: the renderer comes from engine, and gl is
    // destroyed before engine because members go in reverse order of declaration.
    if (renderer) renderer->ReleaseGpuResources();
  }

  // The object belongs to the engine. Callers can pass the same mesh and material pointers again,
  // which is what lets the renderer draw the objects in one call.
  GameObject& Add(const char* name, MeshPtr mesh, MaterialPtr mat, const Vec3& pos) {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetPosition(pos);
    go.AddComponent<MeshFilter>().mesh = std::move(mesh);
    go.AddComponent<MeshRenderer>(std::move(mat));
    return go;
  }

  Image RenderFrame() {
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(renderer->error(), "");
    Image img = Image::FromFramebuffer(kWidth, kHeight);
    // RAMKART_RENDER_TEST_SHOTS=dir keeps every frame for a look.
    if (const char* dir = std::getenv("RAMKART_RENDER_TEST_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      img.SavePng(std::filesystem::path(dir) / (std::string(info->name()) + std::to_string(shot++) + ".png"));
    }
    return img;
  }
  /// The pixel under a world point, read from the image (rows top first).
  Color PixelAt(const Image& img, const Vec3& world) const {
    const Vec3 s = cam->WorldToScreenPoint(world);
    // Screen y counts up from the bottom while image rows count down from the top: y = 10.7
    // becomes row 320 - 1 - 10 = 309. The point must project inside the image.
    return img.At(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
  }

  const Color road{0.15f, 0.15f, 0.17f, 1.0f};
  Engine engine;
  std::unique_ptr<test::GlTestContext> gl;
  Renderer* renderer = nullptr;
  Camera* cam = nullptr;
  GameObject* box = nullptr;
  int shot = 0;
};

// Alpha is not compared. A tolerance of 0.02 is about five steps of an 8-bit channel.
void ExpectColor(const Color& got, const Color& want, float tol, const char* what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

TEST_F(RendererTest, DrawsSkyRoadAndLitBoxWhereTheCameraMathsSaysTheyAre) {
  const Image img = RenderFrame();
  // Top rows: the upper sky, bluer than anything else in the scene.
  const Color top = img.At(kWidth / 2, 2);
  EXPECT_GT(top.b, 0.8f);
  EXPECT_GT(top.b, top.r + 0.3f);
  // Lower middle: the road, exactly its unlit colour.
  ExpectColor(PixelAt(img, {0, 0, 2}), road, 0.02f, "road");
  // The box face towards the camera: red, lit by the sun and the ambient.
  const Color face = PixelAt(img, {0, 1, 7.0f});
  EXPECT_GT(face.r, 0.3f);
  EXPECT_LT(face.g, 0.15f);
  // Far beside the road, below the horizon: the sky's lower half (there is no ground there).
  const Color side = PixelAt(img, {40, 0, 150});
  // The road's channels add up to 0.47 and the horizon's to 2.75, so 1.5 tells them apart.
  EXPECT_GT(side.r + side.g + side.b, 1.5f);
  EXPECT_EQ(renderer->stats().cameras, 1);
}

TEST_F(RendererTest, SolidClearAndFog) {
  cam->clearFlags = Camera::ClearFlags::SolidColor;
  cam->backgroundColor = {0.2f, 0.8f, 0.3f, 1.0f};
  RenderSettings& rs = renderer->settings();
  rs.fog = true;
  rs.fogColor = {0.9f, 0.6f, 0.2f, 1.0f};
  rs.fogStartDistance = 0.0f;
  rs.fogEndDistance = 1.0f;  // everything past a metre is all fog
  const Image img = RenderFrame();
  ExpectColor(img.At(kWidth / 2, 2), cam->backgroundColor, 0.02f, "background");
  ExpectColor(PixelAt(img, {0, 0, 2}), rs.fogColor, 0.02f, "fogged road");
  ExpectColor(PixelAt(img, {0, 1, 7.0f}), rs.fogColor, 0.02f, "fogged box");

  rs.fog = false;
  renderer->settings().skybox = nullptr;  // a skybox camera without a sky clears to the clear colour
  cam->clearFlags = Camera::ClearFlags::Skybox;
  rs.clearColor = {0.5f, 0.1f, 0.6f, 1.0f};
  // The camera's own background is still the green set above, so getting this purple proves which
  // of the two colours is used.
  ExpectColor(RenderFrame().At(kWidth / 2, 2), rs.clearColor, 0.02f, "clear colour");
}

TEST_F(RendererTest, RepeatedMeshesShareOneInstancedCallAndHiddenOnesAreCulled) {
  MeshPtr cube = Primitives::Box(Vec3(0.5f));
  MaterialPtr gold = Material::Lit({1.0f, 0.8f, 0.1f, 1.0f});
  for (int i = 0; i < 50; ++i) Add("Coin", cube, gold, {static_cast<float>(i % 5) - 2.0f, 0.5f, 4.0f + static_cast<float>(i / 5) * 3.0f});
  // These share mesh and material with the coins in view, so culling has to work per object: 50
  // coins + 2 = 52 instances, not 62. The sky adds a draw call but no instance.
  for (int i = 0; i < 10; ++i) Add("Behind", cube, gold, {0.0f, 0.5f, -30.0f - static_cast<float>(i)});
  RenderFrame();
  const Renderer::Stats& s = renderer->stats();
  EXPECT_EQ(s.culled, 10);
  EXPECT_EQ(s.instances, 52);    // the coins, the road and the box
  EXPECT_EQ(s.drawCalls, 4);     // coins, road, box, sky
}

TEST_F(RendererTest, EffectsAndTransparencyDrawWithoutErrors) {
  GameObject& fx = engine.CreateObject("Sparks");
  fx.transform().SetPosition({0, 1, 5});
  auto& ps = fx.AddComponent<ParticleSystem>();
  ps.rateOverTime = 200.0f;
  ps.startColor = {1.0f, 0.9f, 0.2f, 1.0f};
  GameObject& lines = engine.CreateObject("Lines");
  auto& speed = lines.AddComponent<ParticleSystem>();
  speed.renderMode = ParticleSystem::RenderMode::Stretched;
  speed.blendMode = ParticleSystem::BlendMode::Additive;
  speed.rateOverTime = 100.0f;
  box->AddComponent<BlobShadow>();
  box->AddComponent<TrailRenderer>().alignment = TrailRenderer::Alignment::Flat;
  auto glass = Material::Lit({0.4f, 0.8f, 1.0f, 0.5f});
  glass->transparent = true;
  Add("Glass", Primitives::Sphere(), glass, {1, 1, 4});
  // Several frames are needed: at 200 particles a second one frame yields about 3.3, and the trail
  // needs the box to move, here 0.3 units a frame.
  for (int i = 0; i < 10; ++i) {
    box->transform().SetPosition({static_cast<float>(i) * 0.3f, 1, 8});
    RenderFrame();
  }
  EXPECT_GT(renderer->stats().particles, 0);
}

TEST_F(RendererTest, TexturesAndPngsRoundTrip) {
  std::vector<std::uint8_t> px(4 * 4 * 4, 255);
  // Green runs from 0 to 240 in steps of 16 over the 16 pixels, so no two are alike and a swapped
  // row or column would break the comparison.
  for (int i = 0; i < 16; ++i) px[static_cast<std::size_t>(i) * 4 + 1] = static_cast<std::uint8_t>(i * 16);
  const Image img(4, 4, px);
  const auto file = std::filesystem::path(RAMKART_BINARY_DIR) / "render_test_texture.png";
  ASSERT_TRUE(img.SavePng(file));
  const Image back = Image::LoadPng(file);
  EXPECT_EQ(back.pixels(), img.pixels());
  std::filesystem::remove(file);
  EXPECT_THROW((void)Image::LoadPng(file), std::runtime_error);

  auto mat = Material::Unlit(Color(1.0f));
  // A white base colour and no lighting leave the texture's blue unchanged on screen.
  mat->texture = Texture::FromImage(Image::Filled(2, 2, {0.0f, 0.0f, 1.0f, 1.0f}));
  box->GetComponent<MeshRenderer>()->SetMaterial(mat);
  ExpectColor(PixelAt(RenderFrame(), {0, 1, 7.0f}), {0, 0, 1, 1}, 0.02f, "textured box");
}

}  // namespace
}  // namespace rk
