/*
 * Feeds hand-built SDL events to SdlInputMapper and checks the InputEvents that come out, with no
 * window or real device needed. Pointer positions go from window units or finger fractions to
 * drawable pixels, with y flipped so that 0 is the bottom row; SetSizes must come first for that.
 * The mapper keeps state between events, such as which finger holds the press and which controller
 * steers, so the order of calls within a test matters.
 */
#include "engine/platform/SdlInputMapper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rk {
namespace {

// SDL_Event is a union and motion and button events have different layouts, so only the member
// matching the type is filled in. Passing SDL_TOUCH_MOUSEID as which marks a mouse event that SDL
// made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
  }
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, measured from the top left,
// not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x, e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

class SdlInputMapperTest : public ::testing::Test {
 protected:
  // The list is new for each call, so its size counts the events from this one input, while the
  // mapper's state carries over.
  std::vector<InputEvent> Map(const SDL_Event& e) {
    std::vector<InputEvent> out;
    mapper.Translate(e, out);
    return out;
  }
  SdlInputMapper mapper;
};

TEST_F(SdlInputMapperTest, LeftMouseIsThePressButtonWithTheOriginBottomLeft) {
  // Equal window and drawable sizes make the scale 1, so only the flip shows: y 0 becomes 1280 - 1
  // - 0 = 1279.
  mapper.SetSizes(720, 1280, 720, 1280);
  auto down = Map(Mouse(SDL_MOUSEBUTTONDOWN, 100, 0));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, InputEvent::Kind::PointerDown);
  EXPECT_FLOAT_EQ(down[0].position.x, 100.0f);
  EXPECT_FLOAT_EQ(down[0].position.y, 1279.0f);  // the top row
  auto move = Map(Mouse(SDL_MOUSEMOTION, 360, 1279));
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].kind, InputEvent::Kind::PointerMove);
  EXPECT_FLOAT_EQ(move[0].position.y, 0.0f);  // the bottom row
  EXPECT_EQ(Map(Mouse(SDL_MOUSEBUTTONUP, 1, 1)).at(0).kind, InputEvent::Kind::PointerUp);
  EXPECT_TRUE(Map(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)).empty());
  // Touches come twice from SDL: as fingers and as synthetic mouse events; only fingers count.
  EXPECT_TRUE(Map(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).empty());
}

TEST_F(SdlInputMapperTest, HighDensityWindowsScaleToDrawablePixels) {
  // The drawable is twice the window, so (180, 320) scales to (360, 640) before y is flipped to
  // 639.
  mapper.SetSizes(360, 640, 720, 1280);
  auto down = Map(Mouse(SDL_MOUSEBUTTONDOWN, 180, 320));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_FLOAT_EQ(down[0].position.x, 360.0f);
  EXPECT_FLOAT_EQ(down[0].position.y, 1279.0f - 640.0f);
}

TEST_F(SdlInputMapperTest, FirstFingerIsThePressButtonOthersAreIgnored) {
  mapper.SetSizes(720, 1280, 720, 1280);
  auto down = Map(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.0f));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, InputEvent::Kind::PointerDown);
  // Fractions span the first to the last pixel: 0.5 * 719 = 359.5.
  EXPECT_NEAR(down[0].position.x, 359.5f, 1e-3f);
  EXPECT_NEAR(down[0].position.y, 1279.0f, 1e-3f);
  // Finger 7 still holds the press, so finger 8 yields nothing, not even a release when it lifts.
  EXPECT_TRUE(Map(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)).empty());
  EXPECT_TRUE(Map(Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f)).empty());
  EXPECT_TRUE(Map(Finger(SDL_FINGERUP, 8, 0.2f, 0.2f)).empty());
  EXPECT_EQ(Map(Finger(SDL_FINGERMOTION, 7, 0.6f, 1.0f)).at(0).position.y, 0.0f);
  EXPECT_EQ(Map(Finger(SDL_FINGERUP, 7, 0.6f, 1.0f)).at(0).kind, InputEvent::Kind::PointerUp);
  EXPECT_EQ(Map(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)).size(), 1u) << "a new first finger presses again";
}

TEST_F(SdlInputMapperTest, KeysAndText) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  // Both Enter keys share one Key, and a key without a mapping gives Unknown.
  const Case keys[] = {{SDLK_a, Key::A}, {SDLK_z, Key::Z}, {SDLK_b, Key::B}, {SDLK_g, Key::G}, {SDLK_0, Key::Num0},
                       {SDLK_9, Key::Num9}, {SDLK_SPACE, Key::Space}, {SDLK_RETURN, Key::Enter},
                       {SDLK_KP_ENTER, Key::Enter}, {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},
                       {SDLK_LEFT, Key::Left}, {SDLK_F12, Key::F12}, {SDLK_F5, Key::Unknown}};
  for (const Case& c : keys) EXPECT_EQ(SdlInputMapper::MapKey(c.sdl), c.key) << c.sdl;

  auto down = Map(KeyEvent(SDL_KEYDOWN, SDLK_b));
  // A key press gives one event and no text, even for a letter; typed characters arrive separately
  // as SDL_TEXTINPUT.
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(down[0].key, Key::B);
  const auto repeat = Map(KeyEvent(SDL_KEYDOWN, SDLK_b, 1));
  ASSERT_EQ(repeat.size(), 1u);
  EXPECT_EQ(repeat[0].kind, InputEvent::Kind::KeyRepeat) << "auto-repeat is not a new press";
  EXPECT_EQ(Map(KeyEvent(SDL_KEYUP, SDLK_b)).at(0).kind, InputEvent::Kind::KeyUp);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Five UTF-8 bytes and the terminator fit SDL's fixed text buffer, and they must come out
  // unchanged.
  std::strcpy(text.text.text, "\xc3\xa9t\xc3\xa9");  // "été"
  auto typed = Map(text);
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].kind, InputEvent::Kind::Text);
  EXPECT_EQ(typed[0].text, "\xc3\xa9t\xc3\xa9");
}

}  // namespace
}  // namespace rk

namespace rk {
namespace {

TEST(SdlInputMapperController, TheLeftStickSteersAndAPulledControllerCentresIt) {
  SdlInputMapper mapper;
  // Translate appends, and this list is never cleared, so the sizes below are running totals.
  std::vector<InputEvent> out;
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.which = 7;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 16384;
  mapper.Translate(axis, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::StickX);
  EXPECT_NEAR(out[0].value, 0.5f, 1e-3f);
  // The axis range is lopsided: -32768 / 32767 would give about -1.00003, which the check for -1
  // refuses.
  axis.caxis.value = -32768;
  mapper.Translate(axis, out);
  EXPECT_FLOAT_EQ(out.back().value, -1.0f);
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;  // only the sideways axis steers
  mapper.Translate(axis, out);
  EXPECT_EQ(out.size(), 2u);

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 3;  // another controller: the stick keeps its place
  mapper.Translate(removed, out);
  EXPECT_EQ(out.size(), 2u);
  // An unplugged controller sends no more axis events, so without this zero the steering would
  // stay at the last value, -1.
  removed.cdevice.which = 7;
  mapper.Translate(removed, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out.back().kind, InputEvent::Kind::StickX);
  EXPECT_FLOAT_EQ(out.back().value, 0.0f);

  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // In an added event which is a device index, while in axis and removed events it is the
  // controller's instance id.
  added.cdevice.which = 0;  // no such device here: nothing opens, nothing breaks
  mapper.Translate(added, out);
  EXPECT_EQ(mapper.controllerCount(), 0u);
}

}  // namespace
}  // namespace rk
