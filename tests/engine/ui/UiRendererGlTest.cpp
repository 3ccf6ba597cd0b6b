// Draws a small canvas into an off-screen frame buffer through a surfaceless EGL context
// (Mesa's software renderer) and reads the pixels back. Skipped where no such context exists.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "UiFixture.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace rk::test {
namespace {

/// A current GL 3.3 core context drawing into a w x h colour buffer, or nothing.
class OffscreenGl {
 public:
  OffscreenGl(int w, int h) {
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
      return;
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return;
    GpuContext::Created();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~OffscreenGl() {
    if (context_ == EGL_NO_CONTEXT) return;
    if (GpuContext::alive()) {
      glDeleteRenderbuffers(1, &colour_);
      glDeleteFramebuffers(1, &fbo_);
      GpuContext::Destroyed();
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, colour_ = 0;
  bool ok_ = false;
};

TEST_F(UiFixture, CanvasesDrawInOrderWithFillGroupsAndText) {
  engine.screen().width = 108;
  engine.screen().height = 192;  // a tenth of the reference
  OffscreenGl gl(108, 192);
  if (!gl.ok()) GTEST_SKIP() << "no surfaceless EGL context here";
  UiRenderer& renderer = engine.AddSystem<UiRenderer>();
  engine.SetRenderEnabled(true);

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

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  engine.Frame(kFrame);
  ASSERT_TRUE(renderer.error().empty()) << renderer.error();
  const Image shot = Image::FromFramebuffer(108, 192);  // rows from the top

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

}  // namespace
}  // namespace rk::test
