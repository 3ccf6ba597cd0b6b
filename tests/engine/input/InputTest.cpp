/*
 * Drives Input one frame at a time and checks the down, held and up states that each frame shows.
 * Events are queued with Push, or set for a numbered frame with Script, and BeginFrame then
 * applies them, so it has to run before any state is read. The virtual finger tests also pass a
 * frame time and a screen size, because there a held key or stick acts as a press that begins at
 * the screen centre and slides sideways.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace rk::test {
namespace {

using Kind = InputEvent::Kind;

TEST(Input, ThePressButtonsThreeStatesFrameByFrame) {
  Input in;
  struct Row {
    std::vector<Kind> events;  ///< raw events arriving before the frame
    bool down, held, up;
  };
  // The rows are successive frames of one run, not separate cases: the button state carries over
  // from row to row, so their order matters.
  const Row rows[] = {
      {{Kind::PointerDown}, true, true, false},
      {{}, false, true, false},
      {{Kind::PointerDown}, false, true, false},  // a second press while held is no new press
      {{Kind::PointerUp}, false, false, true},
      {{}, false, false, false},
      {{Kind::PointerDown, Kind::PointerUp}, true, false, true},  // a tap inside one frame
  };
  std::uint64_t frame = 0;
  for (const Row& r : rows) {
    for (Kind k : r.events) in.Push({k, {10.0f, 20.0f}});
    in.BeginFrame(++frame);
    EXPECT_EQ(in.GetMouseButtonDown(), r.down) << "frame " << frame;
    EXPECT_EQ(in.GetMouseButton(), r.held) << "frame " << frame;
    EXPECT_EQ(in.GetMouseButtonUp(), r.up) << "frame " << frame;
  }
  // The position outlives the press: the finger is up by now, yet the last point it reported is
  // still returned.
  EXPECT_EQ(in.mousePosition(), Vec2(10.0f, 20.0f));
}

TEST(Input, ScriptedEventsLandOnTheirFrameAndKeysTrackTheirStates) {
  Input in;
  // The frame numbers are matched against those given to BeginFrame, so events can be laid out in
  // advance and nothing shows on frames 1 and 2.
  in.Script(3, {Kind::KeyDown, {}, Key::G});
  in.Script(4, {Kind::Text, {}, Key::Unknown, "hi"});
  in.Script(5, {Kind::KeyUp, {}, Key::G});
  in.BeginFrame(1);
  in.BeginFrame(2);
  EXPECT_FALSE(in.GetKey(Key::G));
  in.BeginFrame(3);
  EXPECT_TRUE(in.GetKeyDown(Key::G));
  EXPECT_TRUE(in.GetKey(Key::G));
  in.BeginFrame(4);
  EXPECT_FALSE(in.GetKeyDown(Key::G));
  EXPECT_TRUE(in.GetKey(Key::G));
  EXPECT_EQ(in.inputString(), "hi");
  in.BeginFrame(5);
  EXPECT_TRUE(in.GetKeyUp(Key::G));
  EXPECT_FALSE(in.GetKey(Key::G));
  // Text lasts for one frame only, unlike a key, which stays held until its KeyUp arrives.
  EXPECT_EQ(in.inputString(), "");
}

}  // namespace
}  // namespace rk::test

namespace rk::test {
namespace {

// Sets only the fields a key event needs and leaves the rest at their defaults. The trailing
// underscore keeps the name apart from the Key type.
InputEvent Key_(InputEvent::Kind kind, Key key) {
  InputEvent e;
  e.kind = kind;
  e.key = key;
  return e;
}

// A stick event carries a level, not a press or release, so letting go is sent as a value of 0.
InputEvent Stick(float value) {
  InputEvent e;
  e.kind = InputEvent::Kind::StickX;
  e.value = value;
  return e;
}

TEST(VirtualFinger, KeysAndTheStickPressAtTheCentreSlideAndLift) {
  const Vec2 screen(720.0f, 1280.0f);
  const float dt = 0.5f;
  struct Row {
    const char* name;
    InputEvent push, letGo;
    float travelPerFrame;  ///< pixels a frame while held
  };
  // At speed 1 the finger crosses one screen width a second: 720 x 0.5 s = 360 pixels a frame.
  // Half a push gives half of that, 180, so the travel follows the raw stick value and is not
  // rescaled past the dead zone of 0.2.
  const Row rows[] = {
      {"right arrow", Key_(InputEvent::Kind::KeyDown, Key::Right), Key_(InputEvent::Kind::KeyUp, Key::Right), 360.0f},
      {"D", Key_(InputEvent::Kind::KeyDown, Key::D), Key_(InputEvent::Kind::KeyUp, Key::D), 360.0f},
      {"left arrow", Key_(InputEvent::Kind::KeyDown, Key::Left), Key_(InputEvent::Kind::KeyUp, Key::Left), -360.0f},
      {"A", Key_(InputEvent::Kind::KeyDown, Key::A), Key_(InputEvent::Kind::KeyUp, Key::A), -360.0f},
      {"stick half right", Stick(0.5f), Stick(0.0f), 180.0f},
      {"stick inside the dead zone", Stick(0.1f), Stick(0.0f), 0.0f},
  };
  for (const Row& r : rows) {
    Input in;
    in.SetVirtualFinger({1.0f, 0.2f});
    std::uint64_t frame = 0;
    in.Push(r.push);
    in.BeginFrame(++frame, dt, screen);
    // Inside the dead zone no press ever starts, so the slide and lift checks below do not apply.
    if (r.travelPerFrame == 0.0f) {
      EXPECT_FALSE(in.GetMouseButton()) << r.name;
      continue;
    }
    EXPECT_TRUE(in.GetMouseButtonDown()) << r.name;
    EXPECT_TRUE(in.virtualFingerDown()) << r.name;
    // The first frame only presses, at half of 720 x 1280. Travel begins with the next frame, so a
    // press is seen at the centre before it moves.
    EXPECT_FLOAT_EQ(in.mousePosition().x, 360.0f) << r.name;
    EXPECT_FLOAT_EQ(in.mousePosition().y, 640.0f) << r.name;
    in.BeginFrame(++frame, dt, screen);
    EXPECT_FALSE(in.GetMouseButtonDown()) << r.name;
    EXPECT_TRUE(in.GetMouseButton()) << r.name;
    EXPECT_FLOAT_EQ(in.mousePosition().x, 360.0f + r.travelPerFrame) << r.name;
    in.Push(r.letGo);
    in.BeginFrame(++frame, dt, screen);
    EXPECT_TRUE(in.GetMouseButtonUp()) << r.name;
    EXPECT_FALSE(in.GetMouseButton()) << r.name;
    EXPECT_FALSE(in.virtualFingerDown()) << r.name;
  }
}

TEST(VirtualFinger, ARealFingerTakesOverWithItsOwnPressAndAHeldFingerIsNeverDisturbed) {
  const Vec2 screen(720.0f, 1280.0f);
  Input in;
  in.SetVirtualFinger({1.0f, 0.2f});
  std::uint64_t frame = 0;
  in.Push(Key_(InputEvent::Kind::KeyDown, Key::Right));
  in.BeginFrame(++frame, 0.1f, screen);
  ASSERT_TRUE(in.virtualFingerDown());
  in.Push({InputEvent::Kind::PointerMove, {50.0f, 60.0f}});
  in.BeginFrame(++frame, 0.1f, screen);
  // One frame of 0.1 s at 720 pixels a second is 72.
  EXPECT_FLOAT_EQ(in.mousePosition().x, 360.0f + 72.0f) << "the mouse moving does not move the virtual finger";

  in.Push({InputEvent::Kind::PointerDown, {100.0f, 200.0f}});
  // Both fingers share one button, so the handover takes two frames: the lift shows now and the
  // real press on the next. No event is pushed in between, so the press has to be kept waiting,
  // not dropped.
  in.BeginFrame(++frame, 0.1f, screen);
  EXPECT_TRUE(in.GetMouseButtonUp()) << "the virtual finger lifts";
  EXPECT_FALSE(in.GetMouseButtonDown());
  in.BeginFrame(++frame, 0.1f, screen);
  EXPECT_TRUE(in.GetMouseButtonDown()) << "then the real one presses";
  EXPECT_FALSE(in.virtualFingerDown());
  EXPECT_FLOAT_EQ(in.mousePosition().x, 100.0f);
  // Right has had no KeyUp, so this frame would add another 72 pixels if the key could still
  // steer.
  in.BeginFrame(++frame, 0.1f, screen);
  EXPECT_FLOAT_EQ(in.mousePosition().x, 100.0f) << "the key still held does not move a real finger";
  EXPECT_TRUE(in.GetMouseButton());

  Input off;  // no speed: the keys are only keys
  off.Push(Key_(InputEvent::Kind::KeyDown, Key::Right));
  off.BeginFrame(1, 0.1f, screen);
  EXPECT_FALSE(off.GetMouseButton());
  EXPECT_TRUE(off.GetKey(Key::Right));
}

}  // namespace
}  // namespace rk::test
