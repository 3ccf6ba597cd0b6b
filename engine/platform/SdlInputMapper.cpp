/*
 * Turns one SDL event into at most one engine event appended to the caller's list; an event that
 * maps to nothing leaves the list untouched. Mouse and finger positions both depend on the sizes
 * from the last SetSizes, so a resized window needs that call before its next pointer event.
 * Between events it remembers the tracked finger, the open controllers and which of them steered
 * last.
 */
#include "engine/platform/SdlInputMapper.h"

#include <algorithm>

namespace rk {

void SdlInputMapper::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  surface_.Set(windowWidth, windowHeight, drawableWidth, drawableHeight);
}

// With an 800x600 window and a 1600x1200 drawable both scales are 2: the top-left corner (0, 0)
// becomes (0, 1199) and (400, 300) becomes (800, 599).
Vec2 SdlInputMapper::FromWindow(float x, float y) const {
  const float sx = static_cast<float>(surface_.drawableWidth) / static_cast<float>(surface_.width);
  const float sy = static_cast<float>(surface_.drawableHeight) / static_cast<float>(surface_.height);
  // SDL counts rows from the top; the engine from the bottom.
  return {x * sx, static_cast<float>(surface_.drawableHeight - 1) - y * sy};
}

void SdlInputMapper::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  InputEvent ev;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as synthetic mouse events; the finger events below handle them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
      ev.position = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      out.push_back(ev);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ev.kind = InputEvent::Kind::PointerMove;
      ev.position = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      out.push_back(ev);
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Start
                               : e.type == SDL_FINGERUP ? TouchPhase::End
                                                        : TouchPhase::Move;
      // Finger events of every phase go through Track, which picks the kind; an empty answer drops
      // the event.
      const auto kind = finger_.Track(phase, e.tfinger.fingerId);
      if (!kind) return;
      ev.kind = *kind;
      // SDL gives finger positions as fractions of the window, so FromWindow does not apply.
      // Scaling by the size minus one keeps 1.0 on the last pixel: 1599 for a width of 1600.
      const float x = std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(surface_.drawableWidth - 1);
      const float y = std::clamp(e.tfinger.y, 0.0f, 1.0f) * static_cast<float>(surface_.drawableHeight - 1);
      ev.position = {x, static_cast<float>(surface_.drawableHeight - 1) - y};
      out.push_back(ev);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      ev.key = MapKey(e.key.keysym.sym);
      if (ev.key == Key::Unknown) return;
      ev.kind = e.type == SDL_KEYUP ? InputEvent::Kind::KeyUp
                : e.key.repeat     ? InputEvent::Kind::KeyRepeat
                                   : InputEvent::Kind::KeyDown;
      out.push_back(ev);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is the device index here; SDL sends it again for controllers present at start.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        // Removal and axis events name a controller by its instance id, not its device index, so
        // the map is keyed by that id.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.contains(id)) SDL_GameControllerClose(c);  // already open: drop the extra reference
        else controllers_.emplace(id, c);
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Erasing closes the controller through CloseController; an id that was never opened erases
      // nothing.
      controllers_.erase(e.cdevice.which);
      if (e.cdevice.which == stickOwner_) {
        // A controller pulled out mid-steer must not leave the finger sliding.
        stickOwner_ = -1;
        ev.kind = InputEvent::Kind::StickX;
        ev.value = 0.0f;
        out.push_back(ev);
      }
      return;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
      // The last stick to move owns the steering, so removing another controller sends no StickX
      // event.
      stickOwner_ = e.caxis.which;
      ev.kind = InputEvent::Kind::StickX;
      // The axis runs from -32768 to 32767: full right gives exactly 1, while full left gives
      // slightly less than -1 and is clamped.
      ev.value = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      out.push_back(ev);
      return;
    case SDL_TEXTINPUT:
      ev.kind = InputEvent::Kind::Text;
      ev.text = e.text.text;
      out.push_back(ev);
      return;
    default:
      return;
  }
}

Key SdlInputMapper::MapKey(SDL_Keycode k) {
  // Relies on Key keeping its letters, and below its digits, consecutive as SDL does: SDLK_c is 2
  // past SDLK_a and gives Key::A plus 2.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F12: return Key::F12;
    default: return Key::Unknown;
  }
}

}  // namespace rk
