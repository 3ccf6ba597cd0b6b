// Draws a small canvas into an off-screen frame buffer through a surfaceless EGL context
// (Mesa's software renderer) and reads the pixels back. Skipped where no such context exists.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <optional>

#include "UiFixture.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Image.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ModelPreview.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace rk::test {
namespace {

/// A current GL 3.3 core context drawing into a w x h colour buffer, or nothing.
class OffscreenGl {
 public:
  // Each failed step returns early with ok_ still false, which lets the tests skip instead of
  // fail.
  OffscreenGl(int w, int h) {
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The order of the tests matters: with no display the first one ends the chain, so
    // eglInitialize is not called on it.
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
      return;
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    // The context is made current without any surface, so there is no window buffer to draw to and
    // the frame buffer object below takes its place.
    if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return;
    // Called only once the context is current; the destructor uses the alive state to decide
    // whether GL names may be deleted.
    GpuContext::Created();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    // Left bound after the constructor, so that later drawing and the pixel read-back use this
    // buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~OffscreenGl() {
    // No context was created, so there is nothing to undo.
    if (context_ == EGL_NO_CONTEXT) return;
    if (GpuContext::alive()) {
      glDeleteRenderbuffers(1, &colour_);
      glDeleteFramebuffers(1, &fbo_);
      GpuContext::Destroyed();
    }
    // Released before it is destroyed, because EGL puts off destroying a context that is still
    // current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // A copy would delete the same GL names and context a second time.
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, colour_ = 0;
  bool ok_ = false;
};

/// The UI fixture drawing its screen into an off-screen buffer of the same size.
class UiGlTest : public UiFixture {
 protected:
  /// Makes the screen `w` x `h` pixels, drawn into a buffer of that size; false where there is
  /// no GL context to draw with.
  [[nodiscard]] bool DrawnScreen(int w, int h) {
    engine.screen().width = w;
    engine.screen().height = h;
    gl_.emplace(w, h);
    if (!gl_->ok()) return false;
    engine.SetRenderEnabled(true);
    return true;
  }

  /// Clears the buffer to black, draws one frame and reads it back (rows from the top).
  [[nodiscard]] Image Shot() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    engine.Frame(kFrame);
    return Image::FromFramebuffer(engine.screen().width, engine.screen().height);
  }

 private:
  std::optional<OffscreenGl> gl_;
};

TEST_F(UiGlTest, CanvasesDrawInOrderWithFillGroupsAndText) {
  if (!DrawnScreen(108, 192)) GTEST_SKIP() << "no surfaceless EGL context here";  // a tenth of the reference
  UiRenderer& renderer = engine.AddSystem<UiRenderer>();

  MakeImage("backdrop", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).color = Color(1, 0, 0, 1);
  UiImage& bar = MakeImage("bar", nullptr, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 400}});
  bar.color = Color(0, 0, 1, 1);
  bar.fillAmount = 0.5f;
  CanvasGroup& faded = MakeRect("faded", nullptr, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 400}}).AddComponent<CanvasGroup>();
  faded.alpha = 0.5f;
  MakeImage("white", &faded.gameObject(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).color = Color(1.0f);
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 800}})
                    .AddComponent<Text>();
  label.text = std::string(1, 'I');
  label.fontSize = 700.0f;
  label.alignment = TextAnchor::MiddleCenter;
  label.color = Color(0, 1, 0, 1);

  const Image shot = Shot();
  ASSERT_TRUE(renderer.error().empty()) << renderer.error();

  auto near = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
  };
  auto at = [&](int x, int yFromBottom) { return shot.At(x, 191 - yFromBottom); };
  EXPECT_TRUE(near(at(20, 20), Color(0, 0, 1, 1))) << "left half of the bar";
  EXPECT_TRUE(near(at(90, 20), Color(1, 0, 0, 1))) << "the unfilled half shows the backdrop";
  EXPECT_TRUE(near(at(10, 180), Color(1, 0.5f, 0.5f, 1))) << "white at half alpha over red";
  EXPECT_TRUE(near(at(54, 96), Color(0, 1, 0, 1))) << "the middle of the I";
  EXPECT_TRUE(near(at(20, 96), Color(1, 0, 0, 1))) << "beside the I";
  EXPECT_GE(renderer.stats().drawCalls, 2);
  renderer.ReleaseGpuResources();
}

TEST_F(UiGlTest, NamesInOtherScriptsDrawFromTheirFallbackAtlases) {
  if (!DrawnScreen(216, 384)) GTEST_SKIP() << "no surfaceless EGL context here";
  UiRenderer& renderer = engine.AddSystem<UiRenderer>();
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 400}})
                    .AddComponent<Text>();
  label.fontSize = 160.0f;
  label.wrap = false;
  label.alignment = TextAnchor::MiddleCenter;
  label.color = Color(0, 1, 0, 1);

  // Each name's ink, as a set of lit pixels: present, and a picture of its own.
  std::vector<std::vector<bool>> pictures;
  for (const char* name : {"\u0645\u0631\u064A\u0645", "\u0905\u0928\u0928\u094D\u092F\u093E",
                           "\u674E\u5C0F\u9F99", "Zo\u00EB \U0001F680"}) {
    SCOPED_TRACE(name);
    label.text = name;
    const Image shot = Shot();
    ASSERT_TRUE(renderer.error().empty()) << renderer.error();
    std::vector<bool> lit(216u * 384u);
    int count = 0;
    for (int y = 0; y < 384; ++y)
      for (int x = 0; x < 216; ++x)
        if (shot.At(x, y).g > 0.5f) {
          lit[static_cast<std::size_t>(y * 216 + x)] = true;
          ++count;
        }
    EXPECT_GT(count, 200);
    for (const auto& other : pictures) EXPECT_NE(lit, other);
    pictures.push_back(std::move(lit));
  }
  renderer.ReleaseGpuResources();
}

TEST_F(UiGlTest, APreviewDrawsItsModelInItsRectangleAndTheWorldCameraLeavesItOut) {
  if (!DrawnScreen(108, 192)) GTEST_SKIP() << "no surfaceless EGL context here";
  Renderer& world = engine.AddSystem<Renderer>(engine);
  UiRenderer& ui = engine.AddSystem<UiRenderer>();

  // A 60 x 60 pixel rectangle at the bottom middle, a red cube turning in it.
  GameObject& content = MakeRect("content", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {600, 600}});
  ModelPreview& preview = content.AddComponent<ModelPreview>();
  preview.distance = 1000.0f;
  preview.viewDirection = Vec3(0.0f, 0.0f, 1.0f);
  preview.farClip = 5000.0f;
  GameObject& cube = engine.CreateObject("cube", &content.transform());
  cube.transform().SetLocalScale(Vec3(300.0f));
  cube.AddComponent<MeshFilter>().mesh = Primitives::Box();
  cube.AddComponent<MeshRenderer>(Material::Unlit(Color(1, 0, 0, 1)));
  // A world camera looking straight at where the cube sits in canvas space.
  Frames(1);
  GameObject& eye = engine.CreateObject("eye");
  eye.transform().SetPosition(content.transform().position() + Vec3(0.0f, 0.0f, -60.0f));
  Camera& cam = eye.AddComponent<Camera>();
  cam.clearFlags = Camera::ClearFlags::SolidColor;
  cam.backgroundColor = Color(0, 0, 0, 1);

  const Image shot = Shot();  // the world camera clears it again
  ASSERT_TRUE(world.error().empty()) << world.error();
  ASSERT_TRUE(ui.error().empty()) << ui.error();
  auto at = [&](int x, int yFromBottom) { return shot.At(x, 191 - yFromBottom); };
  EXPECT_GT(at(54, 46).r, 0.9f) << "the cube in the middle of its rectangle";
  EXPECT_LT(at(54, 46).g, 0.1f);
  EXPECT_LT(at(20, 46).r, 0.1f) << "the rectangle's edge, beside the cube";
  EXPECT_LT(at(54, 120).r, 0.1f) << "the world camera does not draw the previewed cube";
  world.ReleaseGpuResources();
  ui.ReleaseGpuResources();
}

}  // namespace
}  // namespace rk::test
