/*
 * Feeds browser-style mouse, touch, key and gamepad input to WebInputMapper and checks the engine
 * events it appends to a caller's list. The mapper keeps state between calls: the canvas sizes,
 * the finger that is pressing, and the pad that steers with its last sent value. The order of
 * calls inside a test therefore matters, and many checks are that a call adds nothing. Sizes are
 * set before any position is mapped.
 */
#include "engine/platform/WebInputMapper.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

using Phase = WebInputMapper::TouchPhase;
using Kind = InputEvent::Kind;

class WebInputMapperTest : public ::testing::Test {
 protected:
  // A 360x640 CSS canvas drawn at twice the density.
  void SetUp() override { mapper.SetSizes(360.0, 640.0, 720, 1280); }
  // Sends one touch event and returns just the events it produced, so a test can tell an ignored
  // touch from an earlier result.
  std::vector<InputEvent> Touch(Phase phase, std::vector<WebInputMapper::Touch> touches) {
    std::vector<InputEvent> out;
    mapper.TouchEvent(phase, touches, out);
    return out;
  }
  WebInputMapper mapper;
};

TEST_F(WebInputMapperTest, MousePositionsAreDrawablePixelsFromTheBottomLeft) {
  std::vector<InputEvent> out;
  mapper.MouseDown(0, 0.0, 0.0, out);
  mapper.MouseMove(180.0, 320.0, out);
  mapper.MouseUp(0, 360.0, 640.0, out);
  mapper.MouseDown(2, 10.0, 10.0, out);  // not the primary button
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, Kind::PointerDown);
  EXPECT_FLOAT_EQ(out[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(out[0].position.y, 1279.0f);
  EXPECT_EQ(out[1].kind, Kind::PointerMove);
  // Positions scale onto 0..719 and 0..1279, the first and last pixel: 180 / 360 * 719 = 359.5.
  // The y axis is flipped, so CSS y 0 becomes 1279 and CSS y 640 becomes 0.
  EXPECT_NEAR(out[1].position.x, 359.5f, 0.01f);
  EXPECT_NEAR(out[1].position.y, 639.5f, 0.01f);
  EXPECT_EQ(out[2].kind, Kind::PointerUp);
  EXPECT_FLOAT_EQ(out[2].position.x, 719.0f);
  EXPECT_FLOAT_EQ(out[2].position.y, 0.0f);
}

TEST_F(WebInputMapperTest, TheFirstFingerIsThePressButtonAndASecondOneIsIgnored) {
  auto down = Touch(Phase::Start, {{7, 90.0, 160.0, true}});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, Kind::PointerDown);
  // 90 / 360 * 719 = 179.75.
  EXPECT_NEAR(down[0].position.x, 179.75f, 0.01f);
  // A second finger lands and moves: nothing; the first one moves: a drag.
  EXPECT_TRUE(Touch(Phase::Start, {{7, 90.0, 160.0, false}, {8, 300.0, 300.0, true}}).empty());
  EXPECT_TRUE(Touch(Phase::Move, {{7, 90.0, 160.0, false}, {8, 250.0, 300.0, true}}).empty());
  // The flag at the end of a touch marks the fingers this event is about. Finger 7 is the pressing
  // one and is marked here, so the same pair of fingers that gave nothing above now gives a move.
  auto move = Touch(Phase::Move, {{7, 180.0, 160.0, true}, {8, 250.0, 300.0, false}});
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].kind, Kind::PointerMove);
  EXPECT_NEAR(move[0].position.x, 359.5f, 0.01f);
  // The second finger lifting does not release; the first one does, once.
  EXPECT_TRUE(Touch(Phase::End, {{8, 250.0, 300.0, true}}).empty());
  EXPECT_TRUE(mapper.fingerDown());
  auto up = Touch(Phase::End, {{7, 180.0, 160.0, true}});
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, Kind::PointerUp);
  EXPECT_FALSE(mapper.fingerDown());
  EXPECT_TRUE(Touch(Phase::End, {{7, 180.0, 160.0, true}}).empty());
  // Now the other finger may press.
  EXPECT_EQ(Touch(Phase::Start, {{8, 0.0, 0.0, true}}).size(), 1u);
}

TEST_F(WebInputMapperTest, TouchesOffTheCanvasClampToItsEdge) {
  auto down = Touch(Phase::Start, {{1, -50.0, 9000.0, true}});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_FLOAT_EQ(down[0].position.x, 0.0f);
  // CSS y 9000 lies below the 640 high canvas, and the bottom edge is 0 once y is flipped.
  EXPECT_FLOAT_EQ(down[0].position.y, 0.0f);
}

TEST_F(WebInputMapperTest, KeysMapAsOnTheDesktopAndTypedCharactersBecomeText) {
  struct Case {
    const char* key;
    Key mapped;
    const char* text;  ///< nullptr: no text
  };
  const Case cases[] = {
      {"a", Key::A, "a"},         {"D", Key::D, "D"},       {"7", Key::Num7, "7"},
      {" ", Key::Space, " "},     {"ArrowLeft", Key::Left, nullptr}, {"ArrowRight", Key::Right, nullptr},
      {"Enter", Key::Enter, nullptr}, {"Backspace", Key::Backspace, nullptr}, {"F12", Key::F12, nullptr},
      {"\xC3\xA9", Key::Unknown, "\xC3\xA9"},  // é
      {"Shift", Key::Unknown, nullptr},        {"Dead", Key::Unknown, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> out;
    mapper.KeyEvent(true, c.key, false, false, out);
    // Counts the events expected so far. The key event, if there is one, must come before the
    // text, and the final size check catches extra events.
    std::size_t i = 0;
    if (c.mapped != Key::Unknown) {
      ASSERT_GT(out.size(), i) << c.key;
      EXPECT_EQ(out[i].kind, Kind::KeyDown) << c.key;
      EXPECT_EQ(out[i].key, c.mapped) << c.key;
      ++i;
    }
    if (c.text) {
      ASSERT_GT(out.size(), i) << c.key;
      EXPECT_EQ(out[i].kind, Kind::Text) << c.key;
      EXPECT_EQ(out[i].text, c.text) << c.key;
      ++i;
    }
    EXPECT_EQ(out.size(), i) << c.key;
  }
  std::vector<InputEvent> out;
  mapper.KeyEvent(true, "a", true, false, out);   // repeat
  mapper.KeyEvent(true, "c", false, true, out);   // ctrl+c types nothing
  mapper.KeyEvent(false, "a", false, false, out); // release types nothing
  // The repeat gives two events, KeyRepeat and then Text, while ctrl+c and the release give one
  // each: 2 + 1 + 1 = 4.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, Kind::KeyRepeat);
  EXPECT_EQ(out[1].kind, Kind::Text);
  EXPECT_EQ(out[2].kind, Kind::KeyDown);
  EXPECT_EQ(out[3].kind, Kind::KeyUp);
}

TEST_F(WebInputMapperTest, TheLeftStickOfTheLastMovedStandardPadSteers) {
  using Pad = WebInputMapper::Pad;
  // Plays one frame with the given list of connected pads and returns the stick values sent. A pad
  // missing from the list counts as unplugged, and the mapper remembers the previous frame.
  auto Frame = [this](std::vector<Pad> pads) {
    std::vector<InputEvent> out;
    mapper.Pads(pads, out);
    std::vector<float> xs;
    for (const InputEvent& e : out) {
      EXPECT_EQ(e.kind, Kind::StickX);
      xs.push_back(e.value);
    }
    return xs;
  };
  EXPECT_TRUE(Frame({{0, true, 0.0}}).empty());  // a pad at rest says nothing
  EXPECT_EQ(Frame({{0, true, 0.5}}), std::vector<float>{0.5f});
  EXPECT_TRUE(Frame({{0, true, 0.5}}).empty());  // only changes are sent, once a frame
  EXPECT_EQ(Frame({{0, true, 2.0}}), std::vector<float>{1.0f});  // clamped
  EXPECT_TRUE(Frame({{0, true, 1.0}, {1, false, -0.7}}).empty());  // no standard mapping: ignored
  // Pad 0 still holds 1.0, but it has not changed since the last frame; pad 1 has, so it takes
  // over the steering.
  EXPECT_EQ(Frame({{0, true, 1.0}, {1, true, -0.25}}), std::vector<float>{-0.25f});
  // The other pad steered last: the first one leaving changes nothing; the steering one leaving
  // lets the finger go.
  EXPECT_TRUE(Frame({{1, true, -0.25}}).empty());
  // A zero is sent once when the steering pad goes, otherwise the last -0.25 would stay in force.
  EXPECT_EQ(Frame({}), std::vector<float>{0.0f});
  EXPECT_TRUE(Frame({}).empty());
}

}  // namespace
}  // namespace rk
