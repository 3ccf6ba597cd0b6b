/*
 * Runs the desktop app loop offscreen on a real engine and checks what is left afterwards: frame
 * counts, the screenshot and the preference file. Each test builds its scene first, then hands the
 * engine and options to SdlApp::Run, which returns once the run is over, so the assertions look at
 * finished results. Runs end here in three ways: by the frame limit in the options, by a
 * component's RequestQuit, or by an SDL_QUIT event. A nonzero status from Run skips the test,
 * since a machine may have no display.
 */
#include "engine/platform/SdlApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/MeshFilter.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "tests/TempFolder.h"

namespace rk {
namespace {

/// Counts frames and asks the engine to quit after a few.
class QuitAfter : public Component {
  RK_COMPONENT(QuitAfter)
 public:
  explicit QuitAfter(int frames = 3) : frames_(frames) {}
  void Update() override {
    ++seen;
    // The count goes up first, so with 3 frames the request is made during the third Update and
    // the run is expected to count exactly 3.
    if (seen >= frames_) gameObject().engine().RequestQuit();
  }
  int seen = 0;

 private:
  int frames_;
};

/// Closes the window the way the player does, after a few frames.
class CloseWindowAfter : public Component {
  RK_COMPONENT(CloseWindowAfter)
 public:
  void Update() override {
    // Equality rather than >= pushes a single quit event, however many updates follow.
    if (++seen == 3) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
  }
  int seen = 0;
};

/// An engine whose save file and screenshot go to the test's own folder.
class SdlAppTest : public test::TempFolder {
 protected:
  void SetUp() override {
    // Both paths are built from dir, so the base class has to set up first.
    TempFolder::SetUp();
    prefsFile = dir / "prefs.json";
    shotFile = dir / "shot.png";
    engine.SetPrefs(std::make_unique<PreferenceStore>(prefsFile));
  }
  Engine engine;
  std::filesystem::path prefsFile, shotFile;
};

TEST_F(SdlAppTest, OffscreenRunDrawsTheSceneAndSavesTheLastFrame) {
  engine.prefs().SetFloat("coins", 42.0f);

  GameObject& cam = engine.CreateObject("Camera");
  auto& camera = cam.AddComponent<Camera>();
  camera.clearFlags = Camera::ClearFlags::SolidColor;
  camera.backgroundColor = {0.0f, 1.0f, 0.0f, 1.0f};
  GameObject& quad = engine.CreateObject("Quad");
  quad.transform().SetPosition({0, 0, 5});
  quad.AddComponent<MeshFilter>().mesh = Primitives::Quad({1, 1});
  // Unlit red needs no light in the scene, so the middle pixel can be compared with an exact
  // colour.
  quad.AddComponent<MeshRenderer>(Material::Unlit({1, 0, 0, 1}));

  AppOptions options;
  options.offscreen = true;
  options.width = 90;
  options.height = 160;
  options.frames = 4;
  options.screenshotPath = shotFile.string();

  SdlApp app;
  const int status = app.Run(engine, options);
  if (status != 0) GTEST_SKIP() << "no window or GL context: " << app.error();
  EXPECT_EQ(app.runStats().frames, 4);
  EXPECT_EQ(engine.time().frameCount, 4u);
  EXPECT_EQ(engine.screen().width, 90);
  EXPECT_EQ(engine.screen().height, 160);
  EXPECT_NE(engine.GetSystem<Renderer>(), nullptr) << "the app adds a renderer when there is none";

  const Image shot = Image::LoadPng(options.screenshotPath);
  ASSERT_EQ(shot.width(), 90);
  ASSERT_EQ(shot.height(), 160);
  EXPECT_EQ(shot.At(2, 2), Color(0, 1, 0, 1)) << "background";
  EXPECT_EQ(shot.At(45, 80), Color(1, 0, 0, 1)) << "the quad in the middle";

  // A second store reads the file while the engine's own store is still alive, so the 42 has to
  // come from disk.
  PreferenceStore reread(prefsFile);
  EXPECT_FLOAT_EQ(reread.GetFloat("coins"), 42.0f) << "the run ends with a save";
}

TEST_F(SdlAppTest, EngineQuitRequestEndsTheRun) {
  auto& quitter = engine.CreateObject("Quit").AddComponent<QuitAfter>(3);
  engine.time().targetFrameRate = 120;
  AppOptions options;
  options.offscreen = true;
  options.width = 32;
  options.height = 32;
  SdlApp app;
  if (app.Run(engine, options) != 0) GTEST_SKIP() << "no window or GL context: " << app.error();
  EXPECT_EQ(quitter.seen, 3);
  EXPECT_EQ(app.runStats().frames, 3);
  // At 120 frames a second a frame lasts 8.33 ms; the floor is half of that, about 4.17 ms, to
  // leave slack for timing.
  EXPECT_GE(app.runStats().averageFrameMs, 1000.0 / 120.0 * 0.5) << "paced to the target frame rate";
}

TEST_F(SdlAppTest, ClosingTheWindowStillSavesTheLastFrameAndThePrefs) {
  engine.prefs().SetInt("level", 5);
  auto& closer = engine.CreateObject("Closer").AddComponent<CloseWindowAfter>();
  auto& camera = engine.CreateObject("Camera").AddComponent<Camera>();
  camera.clearFlags = Camera::ClearFlags::SolidColor;
  camera.backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
  AppOptions options;
  options.offscreen = true;
  options.width = 40;
  options.height = 60;
  options.screenshotPath = shotFile.string();
  SdlApp app;
  if (app.Run(engine, options) != 0) GTEST_SKIP() << "no window or GL context: " << app.error();
  EXPECT_EQ(closer.seen, 3) << "the quit event ends the loop before another frame";
  const Image shot = Image::LoadPng(options.screenshotPath);
  EXPECT_EQ(shot.At(20, 30), Color(0, 0, 1, 1));
  EXPECT_EQ(PreferenceStore(prefsFile).GetInt("level"), 5);
}

}  // namespace
}  // namespace rk
