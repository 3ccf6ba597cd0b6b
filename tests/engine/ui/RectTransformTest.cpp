/*
 * Checks the conversion between canvas units and screen pixels for scaled, anchored, nested, moved
 * and rotated rectangles. The scaler derives one factor from the screen size, and the canvas then
 * measures 1080 x 1920 units on a 720 x 1280 screen. Rectangles are given as anchors, pivot,
 * anchored position and size in units, while transform positions and world corners are in pixels,
 * so expected values carry a factor of 2/3 or 3/2. Layout must run after a rectangle is built or
 * the screen is resized, before corners are read.
 */
#include <cmath>

#include "UiFixture.h"

namespace rk::test {
namespace {

// Compares x and y within a thousandth of a pixel and ignores z.
void ExpectNear(const Vec3& a, const Vec2& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(CanvasScaler, ReferenceResolutionScalesToTheScreen) {
  struct Row {
    int w, h;
    float match;
    float expected;
  };
  // A match of 0 uses the width ratio, 720 / 1080, and 1 uses the height ratio, 1600 / 1920.
  // Halfway between is their geometric mean, about 0.745, not the arithmetic one of 0.75; the
  // tolerance is tight enough to tell them apart.
  const Row rows[] = {
      {720, 1280, 0.0f, 2.0f / 3.0f},  {1440, 2560, 0.0f, 4.0f / 3.0f},
      {720, 1600, 0.0f, 2.0f / 3.0f},  {720, 1600, 1.0f, 1600.0f / 1920.0f},
      {720, 1600, 0.5f, std::sqrt((2.0f / 3.0f) * (1600.0f / 1920.0f))},
  };
  CanvasScaler scaler;
  for (const Row& r : rows) {
    scaler.matchWidthOrHeight = r.match;
    EXPECT_NEAR(scaler.ScaleFor(r.w, r.h), r.expected, 1e-5f) << r.w << "x" << r.h << " match " << r.match;
  }
  // In this mode the screen size and the match value, still 0.5 from the last row, have no effect.
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2.0f;
  EXPECT_FLOAT_EQ(scaler.ScaleFor(720, 1280), 2.0f);
}

TEST_F(UiFixture, CanvasFillsThe720x1280ScreenWithTheReferenceUnits) {
  Layout();
  EXPECT_NEAR(canvas.scaleFactor(), 2.0f / 3.0f, 1e-6f);
  const Rect r = canvasObject.GetComponent<RectTransform>()->rect();
  EXPECT_NEAR(r.width, 1080.0f, 1e-3f);
  EXPECT_NEAR(r.height, 1920.0f, 1e-3f);
  // Corner 0 is the bottom left and corner 2 the top right, with pixel y growing upwards.
  const auto corners = canvasObject.GetComponent<RectTransform>()->worldCorners();
  ExpectNear(corners[0], {0.0f, 0.0f});
  ExpectNear(corners[2], {720.0f, 1280.0f});
}

TEST_F(UiFixture, AnchorsAndPivotsPlaceNestedRectanglesInPixels) {
  GameObject& corner = MakeRect("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-30, -60}, {200, 100}});
  // With stretched anchors the size is added to the parent's, so -100 and -200 give 1080 - 100 =
  // 980 and 1920 - 200 = 1720, split evenly on both sides by the central pivot.
  GameObject& panel = MakeRect("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}});
  GameObject& inner = MakeRect("inner", &panel, {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}});
  Layout();

  const auto c = corner.GetComponent<RectTransform>()->worldCorners();
  ExpectNear(c[2], {700.0f, 1240.0f});  // top-right: 30 and 60 units in, at 2/3 px per unit
  ExpectNear(c[0], {700.0f - 200.0f * 2 / 3, 1240.0f - 100.0f * 2 / 3});

  const Rect pr = panel.GetComponent<RectTransform>()->rect();
  EXPECT_NEAR(pr.width, 980.0f, 1e-3f);
  EXPECT_NEAR(pr.height, 1720.0f, 1e-3f);
  // Panel inset 50 x 100 units; inner 10 x 20 units further in from the panel's corner.
  ExpectNear(inner.transform().position(), {(50.0f + 10.0f) * 2 / 3, (100.0f + 20.0f) * 2 / 3});
  // The far corner is at 110, 170 units from the screen's corner, about 73.3, 113.3 pixels.
  ExpectNear(inner.GetComponent<RectTransform>()->worldCorners()[2], {(60.0f + 50.0f) * 2 / 3, (120.0f + 50.0f) * 2 / 3});
}

TEST_F(UiFixture, MovingTheTransformMovesTheAnchoredPositionAndAnchorsFollowTheScreen) {
  GameObject& corner = MakeRect("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-30, -60}, {200, 100}});
  RectTransform& rt = *corner.GetComponent<RectTransform>();
  Layout();
  corner.transform().SetPosition(Vec3(600.0f, 1200.0f, 0.0f));  // pixels, as the pop-ups place themselves
  // The pivot was at pixel 700, 1240. Moving it 100 left and 40 down is 150 and 60 units, so the
  // anchored position becomes -180, -120 before any layout pass has run.
  EXPECT_NEAR(rt.anchoredPosition().x, -30.0f - 100.0f * 3 / 2, 1e-3f);
  EXPECT_NEAR(rt.anchoredPosition().y, -60.0f - 40.0f * 3 / 2, 1e-3f);
  Layout();
  ExpectNear(corner.transform().position(), {600.0f, 1200.0f});  // a layout pass keeps it there

  // Puts back the original offset, so that the resize alone accounts for the new place: at scale 1
  // the corner is at 1080 - 30, 1920 - 60.
  rt.SetAnchoredPosition(Vec2(-30.0f, -60.0f));
  engine.screen().width = 1080;
  engine.screen().height = 1920;
  Layout();
  ExpectNear(rt.worldCorners()[2], {1050.0f, 1860.0f});  // still 30 x 60 units from the corner
}

TEST_F(UiFixture, ScreenPointInsideFollowsRotationAndScale) {
  GameObject& box = MakeRect("box", nullptr, {{0, 0}, {0, 0}, {0, 0}, {300, 300}, {300, 30}});
  Layout();
  RectTransform& rt = *box.GetComponent<RectTransform>();
  // Canvas units 300..600 x 300..330 are pixels 200..400 x 200..220.
  EXPECT_TRUE(rt.ScreenPointInside({300.0f, 210.0f}));
  EXPECT_FALSE(rt.ScreenPointInside({300.0f, 230.0f}));
  box.transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));  // now stands upright from its pivot
  // Turned around its pivot at pixel 200, 200, the box now covers 180..200 by 200..400. No layout
  // runs in between, so the test must read the current transform.
  EXPECT_FALSE(rt.ScreenPointInside({300.0f, 210.0f}));
  EXPECT_TRUE(rt.ScreenPointInside({190.0f, 300.0f}));
  box.transform().SetLocalScale(Vec3(0.0f));  // a pop-up before it opens
  // The point is the pivot itself, where the box has collapsed to. A zero scale has no inverse,
  // and it must count as a miss, not as a hit.
  EXPECT_FALSE(rt.ScreenPointInside({200.0f, 200.0f}));
}

}  // namespace
}  // namespace rk::test

namespace rk::test {
namespace {

// The parent covers about 67..653 pixels across, so the target at x = 700 lies outside it. The
// clone must still stay there and catch the pointer.
TEST_F(UiFixture, ClonedPopupsKeepThePixelTheyAreGivenUnderTheirNewParent) {
  GameObject& popups = MakeRect("popups", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200}});
  GameObject& popupTemplate = engine.CreateTemplate("popup");
  RectTransform& tr = RectTransform::Ensure(popupTemplate);
  tr.SetSizeDelta(Vec2(300, 120));
  tr.SetAnchoredPosition(Vec2(5, 5));
  popupTemplate.AddComponent<UiImage>().color = Color(1, 1, 0, 1);
  Layout();

  GameObject& clone = engine.Instantiate(popupTemplate);
  // Parent first, then position: with false the local values are kept, so a pixel position set
  // beforehand would be reinterpreted under the new parent and shift.
  clone.transform().SetParent(&popups.transform(), false);  // the template's local values apply
  clone.transform().SetPosition(Vec3(700.0f, 20.0f, 0.0f));  // near the screen's edge
  // Several frames run so that a layout pass putting the clone back to the template's anchored 5,
  // 5 would show up.
  Frames(3);
  EXPECT_NEAR(clone.transform().position().x, 700.0f, 1e-3f);
  EXPECT_NEAR(clone.transform().position().y, 20.0f, 1e-3f);
  EXPECT_EQ(events.Raycast({700.0f, 20.0f}), &clone);
  EXPECT_EQ(clone.GetComponent<RectTransform>()->rect().width, 300.0f);
  EXPECT_EQ(clone.GetComponent<UiImage>()->color, Color(1, 1, 0, 1));
}

}  // namespace
}  // namespace rk::test
