/*
 * Checks that layout groups and fitters size and place rectangles, that fades on a canvas group
 * run as tweens, and that a settled canvas reacts to later changes. Sizes flow upwards from labels
 * and layout elements through a group to its fitter, and positions flow back down to the children.
 * Tests run this at once with ForceRebuildLayoutImmediate or through the canvas with Layout, then
 * compare rectangles with sums worked out by hand. Where a position is checked, a rectangle edge
 * is added to the local position, because rect() is relative to the pivot.
 */
#include "UiFixture.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

namespace rk::test {
namespace {

TEST_F(UiFixture, AVerticalGroupWithAFitterStacksItsChildrenAndWrapsThem) {
  GameObject& list = MakeRect("standings", nullptr, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {500, 10}});
  auto& group = list.AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: the width loses 10 + 10, giving 480 of 500, and the
  // height gains 20 + 30.
  group.padding = Padding{10, 10, 20, 30};
  group.spacing = 5;
  group.childControlWidth = true;
  group.childControlHeight = true;
  // Rows keep their preferred heights of 40, 50 and 60 instead of sharing out spare height.
  group.childForceExpandHeight = false;
  list.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  RectTransform* rows[3];
  for (int i = 0; i < 3; ++i) {
    GameObject& row = MakeRect("row", &list);
    auto& le = row.AddComponent<LayoutElement>();
    le.preferredHeight = 40.0f + 10.0f * static_cast<float>(i);
    rows[i] = row.GetComponent<RectTransform>();
  }

  RectTransform& rt = *list.GetComponent<RectTransform>();
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  // The sum is 210, replacing the initial height of 10: top padding, three rows with two gaps of
  // 5, bottom padding.
  EXPECT_FLOAT_EQ(rt.rect().height, 20 + 40 + 5 + 50 + 5 + 60 + 30);
  EXPECT_FLOAT_EQ(rows[1]->rect().width, 480.0f);
  EXPECT_FLOAT_EQ(rows[1]->rect().height, 50.0f);
  // Row tops measured down from the list's top edge: 20, then 20 + 40 + 5.
  const float top = rt.rect().max().y;
  EXPECT_FLOAT_EQ(top - (rows[1]->transform().localPosition().y + rows[1]->rect().max().y), 65.0f);
  EXPECT_FLOAT_EQ(rows[2]->transform().localPosition().x + rows[2]->rect().min().x, rt.rect().min().x + 10.0f);

  // Hiding the middle row takes away its 50 and also one gap of 5, so 210 becomes 155.
  rows[1]->gameObject().SetActive(false);
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  EXPECT_FLOAT_EQ(rt.rect().height, 20 + 40 + 5 + 60 + 30) << "inactive children take no room";
}

TEST_F(UiFixture, AFitterSizesAPopupToItsLabelInTheSameFrame) {
  GameObject& popup = MakeRect("popup", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
  auto& row = popup.AddComponent<HorizontalLayoutGroup>();
  row.childControlWidth = true;
  row.childControlHeight = true;
  row.padding = Padding{20, 20, 0, 0};
  auto& fit = popup.AddComponent<ContentSizeFitter>();
  fit.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fit.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Text& label = MakeRect("label", &popup).AddComponent<Text>();
  label.fontSize = 80.0f;
  label.wrap = false;
  label.text = "+25";
  // One call settles both directions: the popup grows to the label's preferred size plus 20 + 20
  // of padding, and the label is then given exactly its preferred width.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*popup.GetComponent<RectTransform>());
  const Rect r = popup.GetComponent<RectTransform>()->rect();
  // The vertical padding is zero, so the height is the bare line height at size 80 while the width
  // carries the extra 40.
  EXPECT_NEAR(r.width, label.preferredWidth() + 40.0f, 1e-3f);
  EXPECT_NEAR(r.height, label.face().LineHeight(80.0f), 1e-3f);
  EXPECT_NEAR(label.rectTransform().rect().width, label.preferredWidth(), 1e-3f);
}

TEST_F(UiFixture, HorizontalGroupsShareSpareRoomAndAlign) {
  GameObject& bar = MakeRect("tabs", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}});
  auto& group = bar.AddComponent<HorizontalLayoutGroup>();
  group.spacing = 20;
  group.childControlWidth = true;
  group.childControlHeight = true;
  RectTransform* tab[2];
  for (int i = 0; i < 2; ++i) tab[i] = MakeRect("tab", &bar).GetComponent<RectTransform>();
  Layout();  // the canvas runs the groups every frame as well
  // (600 - 20) / 2 = 290 for each tab. The second starts 290 + 20 = 310 from the bar's left edge,
  // which lies at -300 because the pivot is in the middle.
  EXPECT_FLOAT_EQ(tab[0]->rect().width, 290.0f);
  EXPECT_FLOAT_EQ(tab[1]->rect().height, 100.0f);
  EXPECT_FLOAT_EQ(tab[1]->transform().localPosition().x + tab[1]->rect().min().x, -300.0f + 310.0f);

  // Without forced expansion the tabs keep their preferred 100, so 100 + 20 + 100 = 220 units are
  // used and the alignment decides where the spare 380 go. Aligned right, the last tab ends at the
  // bar's edge, 300.
  group.childForceExpandWidth = false;
  group.childAlignment = TextAnchor::MiddleRight;
  for (auto* t : tab) t->gameObject().AddComponent<LayoutElement>().preferredWidth = 100;
  Layout();
  EXPECT_FLOAT_EQ(tab[0]->rect().width, 100.0f);
  EXPECT_FLOAT_EQ(tab[1]->transform().localPosition().x + tab[1]->rect().max().x, 300.0f);
}

TEST_F(UiFixture, CanvasGroupFadesAreTweensKeyedOnTheGroup) {
  CanvasGroup& group = MakeRect("progress", nullptr).AddComponent<CanvasGroup>();
  group.alpha = 0.0f;
  int done = 0;
  Tween::Fade(group, 1.0f, 1.0f).OnComplete([&] { ++done; });
  Frames(30);
  // The fade is eased, not linear: 0.75 is a quadratic ease-out at half time, 1 - 0.5 * 0.5.
  EXPECT_NEAR(group.alpha, 0.75f, 1e-3f);
  // Jumps the one running fade to its end value and returns how many tweens were completed.
  // Passing false leaves out the completion callback, so done stays 0.
  EXPECT_EQ(Tween::Complete(group, false), 1);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(done, 0);

  Tween::Fade(group, 0.0f, 1.0f).OnComplete([&] { ++done; });
  // The tween's target disappears while it runs. The tween must be dropped without its callback
  // and without staying in the active list, even after more frames than the fade needs.
  engine.Destroy(group);
  Frames(90);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(TweenSystem::Of(engine).activeCount(), 0u);
}

// Canvases are laid out again only when something the layout reads changed; every kind of
// change still shows in the very next layout, however many quiet frames came before it.
TEST_F(UiFixture, ASettledCanvasStillFollowsEveryChange) {
  GameObject& list = MakeRect("list", nullptr, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {400, 10}});
  auto& group = list.AddComponent<VerticalLayoutGroup>();
  group.childControlWidth = true;
  group.childControlHeight = true;
  group.childForceExpandHeight = false;
  list.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Text& label = MakeRect("label", &list).AddComponent<Text>();
  label.fontSize = 50.0f;
  label.text = "one";
  GameObject& row = MakeRect("row", &list);
  row.AddComponent<LayoutElement>().preferredHeight = 30.0f;
  RectTransform& listRect = *list.GetComponent<RectTransform>();
  RectTransform& rowRect = *row.GetComponent<RectTransform>();
  UiImage& free = MakeImage("free", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50}});
  // Repeated passes with nothing changed bring the canvas to rest, so the checks below start from
  // a layout that has no pending work.
  for (int i = 0; i < 3; ++i) Layout();
  // Height with a one-line label and the 30-unit row, without padding or spacing. Later steps
  // compare against it.
  const float oneLine = listRect.rect().height;
  const Vec3 rowAt = rowRect.transform().localPosition();
  ASSERT_NEAR(oneLine, label.preferredHeight() + 30.0f, 1e-3f);

  label.text = "one\ntwo";  // a text the fitter measures
  Layout();
  EXPECT_NEAR(listRect.rect().height, label.preferredHeight() + 30.0f, 1e-3f);
  EXPECT_GT(listRect.rect().height, oneLine);

  label.gameObject().SetActive(false);  // an active the group reads
  Layout();
  EXPECT_FLOAT_EQ(listRect.rect().height, 30.0f);
  // Two changes at once, and a single layout pass has to pick up both to get back to the starting
  // height.
  label.gameObject().SetActive(true);
  label.text = "one";
  Layout();
  EXPECT_FLOAT_EQ(listRect.rect().height, oneLine);

  // A group owns the position of its children, so the offset must be gone after one pass, exactly
  // and not just within a tolerance.
  rowRect.transform().SetLocalPosition(rowAt + Vec3(40, 40, 0));  // the group places it back
  Layout();
  EXPECT_EQ(rowRect.transform().localPosition(), rowAt);
  row.GetComponent<LayoutElement>()->preferredHeight = 60.0f;  // a layout setting
  Layout();
  EXPECT_FLOAT_EQ(listRect.rect().height, oneLine + 30.0f);

  // A rectangle no group places stays where it is moved to, and reads as moved there.
  RectTransform& freeRect = free.rectTransform();
  // 2/3 on the starting screen. Kept in a local because the scale factor becomes 1 after the
  // resize, while the later check still needs the old one.
  const float s = canvas.scaleFactor();
  free.transform().SetPosition(Vec3(200, 300, 0));
  Layout();
  EXPECT_NEAR(freeRect.worldCorners()[0].x, 200 - 25 * s, 1e-3f);
  // Pixel 200 is 160 left of the centre, or 240 units at 2/3. The anchor is the canvas's left
  // edge, 540 units from the centre, so the result is 540 - 240 = 300.
  EXPECT_NEAR(freeRect.anchoredPosition().x, (200 - 360) / s + 540, 1e-3f);

  engine.screen().width = 1080;  // the screen
  engine.screen().height = 1920;
  Layout();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
  // With one pixel per unit the anchored 300 minus half the width, 25, puts the left edge at pixel
  // 275.
  EXPECT_NEAR(freeRect.worldCorners()[0].x, (200 - 360) / s + 540 - 25, 1e-2f) << "kept its place in the canvas";
}

}  // namespace
}  // namespace rk::test
