/*
 * Checks which object a screen position hits and which pointer events follow from it. The tests
 * build rectangles in canvas units, turn points into pixels with Px, then either ask
 * events.Raycast directly or drive a press and release through Tap and Drag. Creation order
 * matters, because a later sibling lies in front of an earlier one. Click counters and the
 * PointerLog component record what arrived, in order, so one test can compare whole event
 * sequences.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/PointerEvents.h"

namespace rk::test {
namespace {

/// Logs every pointer event it receives as "name:event".
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  RK_COMPONENT(PointerLog)

 public:
  // Not owned, and not checked for null: it must be set before the first pointer event reaches the
  // component, and the vector must outlive those events.
  std::vector<std::string>* log = nullptr;
  std::string name;
  void OnPointerDown(const PointerEventData&) override { log->push_back(name + ":down"); }
  void OnPointerUp(const PointerEventData&) override { log->push_back(name + ":up"); }
  void OnPointerEnter(const PointerEventData&) override { log->push_back(name + ":enter"); }
  void OnPointerExit(const PointerEventData&) override { log->push_back(name + ":exit"); }
};

// Canvas units to pixels on the 720 x 1280 screen (the canvas centre is pixel 360, 640).
Vec2 Px(float x, float y) { return {360.0f + x * 2 / 3, 640.0f + y * 2 / 3}; }

TEST_F(UiFixture, RaycastFindsTheTopmostTargetThroughNestedRectangles) {
  // The pivot is {0, 0} and the anchors sit at the canvas centre, so the panel spans 0..600 to the
  // right and up from the centre rather than around it.
  UiImage& panel = MakeImage("panel", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {600, 600}});
  UiImage& child = MakeImage("child", &panel.gameObject(), {{1, 1}, {1, 1}, {1, 1}, {-50, -50}, {200, 200}});
  UiImage& cover = MakeImage("cover", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}});
  UiImage& label = MakeImage("label", &panel.gameObject(), {{0, 0}, {0, 0}, {0, 0}, {300, 0}, {100, 100}});
  // The label spans 300..400 by 0..100 inside the panel, so the row at 350, 50 would hit it if
  // this flag stayed on.
  label.raycastTarget = false;

  struct Row {
    Vec2 at;
    GameObject* expected;
  };
  const Row rows[] = {
      {Px(450, 450), &child.gameObject()},  // child spans 350..550 of the panel's 0..600
      {Px(300, 300), &panel.gameObject()},
      {Px(50, 50), &cover.gameObject()},    // a later sibling draws and catches on top
      {Px(350, 50), &panel.gameObject()},   // the label is no raycast target
      {Px(-10, 300), nullptr},
      {Px(650, 650), nullptr},
  };
  for (const Row& r : rows)
    EXPECT_EQ(events.Raycast(r.at), r.expected) << r.at.x << ", " << r.at.y;

  // The same point now falls through to the panel, since an inactive object is skipped. Disabling
  // just the panel's image component then removes the last target under 300, 300.
  child.gameObject().SetActive(false);
  EXPECT_EQ(events.Raycast(Px(450, 450)), &panel.gameObject());
  panel.SetEnabled(false);
  EXPECT_EQ(events.Raycast(Px(300, 300)), nullptr);
}

TEST_F(UiFixture, HigherSortingOrderCanvasesCatchFirst) {
  GameObject& overlayObject = engine.CreateObject("Overlay");
  overlayObject.AddComponent<Canvas>().sortingOrder = 5;
  overlayObject.AddComponent<CanvasScaler>();
  // Anchors from {0, 0} to {1, 1} with a zero size stretch the image over its whole canvas, so the
  // two images overlap everywhere and just the canvas order decides the hit.
  UiImage& back = MakeImage("back", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  UiImage& front = MakeImage("front", &overlayObject, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  EXPECT_EQ(events.Raycast({100, 100}), &front.gameObject());
  overlayObject.GetComponent<Canvas>()->sortingOrder = -5;
  EXPECT_EQ(events.Raycast({100, 100}), &back.gameObject());
  // An overlay that only shows things lets the pointer through, whatever its order.
  overlayObject.GetComponent<Canvas>()->sortingOrder = 5;
  overlayObject.GetComponent<Canvas>()->catchesPointer = false;
  EXPECT_EQ(events.Raycast({100, 100}), &back.gameObject());
}

TEST_F(UiFixture, CanvasGroupsDecideWhetherClicksGetThrough) {
  int clicks = 0;
  Button& button = MakeButton("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150}}, &clicks);
  // Created after the button, so it lies in front of it and takes the first tap.
  UiImage& sheet = MakeImage("sheet", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  CanvasGroup& sheetGroup = sheet.gameObject().AddComponent<CanvasGroup>();

  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 0) << "the sheet in front takes the tap";
  EXPECT_TRUE(events.IsPointerOverUI());

  sheetGroup.blocksRaycasts = false;  // a hidden pop-up lets taps through
  sheetGroup.alpha = 0.0f;
  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 1);

  CanvasGroup& buttonGroup = button.gameObject().AddComponent<CanvasGroup>();
  // The raycast still returns the button, so a non-interactable group keeps absorbing taps instead
  // of handing them to whatever lies behind.
  buttonGroup.interactable = false;
  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 1) << "not interactable: caught but not clicked";
  EXPECT_EQ(events.Raycast(Px(0, 0)), &button.gameObject());
  // A frame has to run before the tint is read, so that the button can react to the changed group.
  Frames(1);
  EXPECT_EQ(button.targetGraphic->tint, button.colors.disabled);

  buttonGroup.interactable = true;
  // The button's own flag blocks the click although its group is interactable again; a click needs
  // both.
  button.interactable = false;
  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 1);
  button.interactable = true;
  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, AClickNeedsPressAndReleaseOverTheSameButton) {
  int clicks = 0;
  MakeButton("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150}}, &clicks);
  // The button spans -150..150 by -75..75 units, so y = 500 is well outside it, while the last
  // drag from -100, 0 to 100, 50 stays inside.
  Drag(Px(0, 0), Px(0, 500));
  EXPECT_EQ(clicks, 0) << "released elsewhere";
  Drag(Px(0, 500), Px(0, 0));
  EXPECT_EQ(clicks, 0) << "pressed elsewhere";
  Drag(Px(-100, 0), Px(100, 50));
  EXPECT_EQ(clicks, 1) << "moved but stayed on it";
}

TEST_F(UiFixture, EventsBubbleToTheNearestHandlerAndUpGoesToThePressedObject) {
  std::vector<std::string> log;
  int clicks = 0;
  Button& button = MakeButton("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}}, &clicks);
  UiImage& face = MakeImage("face", &button.gameObject(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& faceLog = face.gameObject().AddComponent<PointerLog>();
  faceLog.log = &log;
  faceLog.name = "face";

  // The exit comes before the up because the pointer leaves while still held. The face gets the up
  // although the release happens 600 units above the centre, far outside its 100 units of half
  // height.
  Drag(Px(0, 0), Px(0, 600));
  EXPECT_EQ(log, (std::vector<std::string>{"face:enter", "face:down", "face:exit", "face:up"}));
  EXPECT_EQ(clicks, 0);
  log.clear();
  // The face has no click handler, so the click goes on to its parent. No exit is logged because
  // the pointer rests on the face after the tap.
  Tap(Px(0, 0));
  EXPECT_EQ(clicks, 1) << "the click bubbles past the face to the button";
  EXPECT_EQ(log, (std::vector<std::string>{"face:enter", "face:down", "face:up"}));
}

}  // namespace
}  // namespace rk::test
