// The screen-space UI keeps clear of the screen's safe-area insets (a phone's notch and home bar).
#include "engine/ui/RectTransform.h"
#include "UiFixture.h"

namespace rk::test {
namespace {

TEST_F(UiFixture, TheCanvasLaysItsUiOutInsideTheSafeArea) {
  engine.screen().width = 1080;
  engine.screen().height = 1920;
  UiImage& panel = MakeImage("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  UiImage& corner = MakeImage("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
  Layout();
  const auto full = panel.rectTransform().worldCorners();
  EXPECT_NEAR(full[0].x, 0.0f, 1e-3f);
  EXPECT_NEAR(full[0].y, 0.0f, 1e-3f);
  EXPECT_NEAR(full[2].x, 1080.0f, 1e-3f);
  EXPECT_NEAR(full[2].y, 1920.0f, 1e-3f);

  // Only the insets change: the layout follows them.
  engine.screen().safeArea = {30, 0, 120, 60};
  Layout();
  const auto safe = panel.rectTransform().worldCorners();
  EXPECT_NEAR(safe[0].x, 30.0f, 1e-2f);
  EXPECT_NEAR(safe[0].y, 60.0f, 1e-2f);
  EXPECT_NEAR(safe[2].x, 1080.0f, 1e-2f);
  EXPECT_NEAR(safe[2].y, 1800.0f, 1e-2f);
  const auto top = corner.rectTransform().worldCorners();
  EXPECT_NEAR(top[2].y, 1800.0f, 1e-2f) << "a top-right control sits below the notch";
  EXPECT_LE(top[2].x, 1080.0f + 1e-2f);

  // Insets larger than half the screen are absurd: clamped, the UI keeps a size.
  engine.screen().safeArea = {0, 0, 5000, 5000};
  Layout();
  EXPECT_GT(panel.rectTransform().rect().height, 0.0f);

  engine.screen().safeArea = {};
  Layout();
  const auto back = panel.rectTransform().worldCorners();
  EXPECT_NEAR(back[0].y, 0.0f, 1e-2f);
  EXPECT_NEAR(back[2].y, 1920.0f, 1e-2f);
}

}  // namespace
}  // namespace rk::test
