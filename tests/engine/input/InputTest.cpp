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
  EXPECT_EQ(in.mousePosition(), Vec2(10.0f, 20.0f));
}

TEST(Input, ScriptedEventsLandOnTheirFrameAndKeysTrackTheirStates) {
  Input in;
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
  EXPECT_EQ(in.inputString(), "");
}

}  // namespace
}  // namespace rk::test
