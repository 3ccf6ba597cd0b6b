// The screen-space UI keeps clear of the screen's safe-area insets (a phone's notch and home bar).
#include "engine/ui/RectTransform.h"
#include "UiFixture.h"

namespace rk::test {
namespace {

/// The rectangle's lower-left and upper-right corners on the screen, in pixels.
void ExpectSpans(const UiImage& image, Vec2 lowerLeft, Vec2 upperRight, float tolerance, const char* when) {
  const auto c = image.rectTransform().worldCorners();
  EXPECT_NEAR(c[0].x, lowerLeft.x, tolerance) << when;
  EXPECT_NEAR(c[0].y, lowerLeft.y, tolerance) << when;
  EXPECT_NEAR(c[2].x, upperRight.x, tolerance) << when;
  EXPECT_NEAR(c[2].y, upperRight.y, tolerance) << when;
}

TEST_F(UiFixture, TheCanvasLaysItsUiOutInsideTheSafeArea) {
  engine.screen().width = 1080;
  engine.screen().height = 1920;
  UiImage& panel = MakeImage("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  UiImage& corner = MakeImage("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
  Layout();
  ExpectSpans(panel, {0, 0}, {1080, 1920}, 1e-3f, "no insets");

  // Only the insets change: the layout follows them.
  engine.screen().safeArea = {30, 0, 120, 60};
  Layout();
  ExpectSpans(panel, {30, 60}, {1080, 1800}, 1e-2f, "inset");
  const auto top = corner.rectTransform().worldCorners();
  EXPECT_NEAR(top[2].y, 1800.0f, 1e-2f) << "a top-right control sits below the notch";
  EXPECT_LE(top[2].x, 1080.0f + 1e-2f);

  // Insets larger than half the screen are absurd: clamped, the UI keeps a size.
  engine.screen().safeArea = {0, 0, 5000, 5000};
  Layout();
  EXPECT_GT(panel.rectTransform().rect().height, 0.0f);

  engine.screen().safeArea = {};
  Layout();
  ExpectSpans(panel, {0, 0}, {1080, 1920}, 1e-2f, "insets gone again");
}

}  // namespace
}  // namespace rk::test
