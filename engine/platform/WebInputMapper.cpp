/*
 * Translates browser mouse, touch, key and controller input into InputEvents appended to the
 * caller's vector. Pointer positions go through FromCss, which scales by the sizes last given to
 * SetSizes, so those must be current before a pointer event is passed in. Mouse and key calls keep
 * nothing between events, while touches depend on finger_ and controllers on the stick positions
 * left by the previous Pads call.
 */
#include "engine/platform/WebInputMapper.h"

#include <algorithm>
#include <cctype>

namespace rk {

void WebInputMapper::SetSizes(double cssWidth, double cssHeight, int drawableWidth, int drawableHeight) {
  surface_.Set(cssWidth, cssHeight, drawableWidth, drawableHeight);
}

Vec2 WebInputMapper::FromCss(double x, double y) const {
  // Scaling by size - 1 puts the far edge on the last pixel, not one past it: at a drawable width
  // of 800, x = width gives 799. Positions outside the canvas clamp to its border.
  const double px = std::clamp(x / surface_.width, 0.0, 1.0) * static_cast<double>(surface_.drawableWidth - 1);
  const double py = std::clamp(y / surface_.height, 0.0, 1.0) * static_cast<double>(surface_.drawableHeight - 1);
  // The page counts rows from the top; the engine from the bottom.
  return {static_cast<float>(px), static_cast<float>(static_cast<double>(surface_.drawableHeight - 1) - py)};
}

void WebInputMapper::Pointer(InputEvent::Kind kind, double x, double y, std::vector<InputEvent>& out) const {
  InputEvent ev;
  ev.kind = kind;
  ev.position = FromCss(x, y);
  out.push_back(ev);
}

void WebInputMapper::MouseDown(int button, double x, double y, std::vector<InputEvent>& out) const {
  if (button == 0) Pointer(InputEvent::Kind::PointerDown, x, y, out);
}

void WebInputMapper::MouseUp(int button, double x, double y, std::vector<InputEvent>& out) const {
  if (button == 0) Pointer(InputEvent::Kind::PointerUp, x, y, out);
}

void WebInputMapper::MouseMove(double x, double y, std::vector<InputEvent>& out) const {
  Pointer(InputEvent::Kind::PointerMove, x, y, out);
}

void WebInputMapper::TouchEvent(TouchPhase phase, const std::vector<Touch>& touches, std::vector<InputEvent>& out) {
  for (const Touch& t : touches) {
    // The event also lists fingers that did not change; passing those to Track would apply this
    // phase to the wrong touch.
    if (!t.changed) continue;
    if (const auto kind = finger_.Track(phase, t.id)) Pointer(*kind, t.x, t.y, out);
  }
}

void WebInputMapper::KeyEvent(bool down, std::string_view key, bool repeat, bool ctrlOrMeta,
                              std::vector<InputEvent>& out) const {
  const Key k = MapKey(key);
  if (k != Key::Unknown) {
    InputEvent ev;
    ev.key = k;
    ev.kind = !down ? InputEvent::Kind::KeyUp : repeat ? InputEvent::Kind::KeyRepeat : InputEvent::Kind::KeyDown;
    out.push_back(ev);
  }
  // Named keys ("Enter", "ArrowLeft") are longer than one character; a typed character is one
  // UTF-8 sequence of up to four bytes.
  const auto lead = key.empty() ? 0u : static_cast<unsigned char>(key.front());
  // The lead byte gives the length of one UTF-8 character: 0xC3 means two bytes, so "é" passes as
  // text, while "Enter" has five bytes against an expected one and does not. Repeats are not
  // filtered, so a held key keeps typing.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (down && !ctrlOrMeta && !key.empty() && key.size() == length && (lead >= 0x80 || std::isprint(lead))) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::Text;
    ev.text = std::string(key);
    out.push_back(ev);
  }
}

Key WebInputMapper::MapKey(std::string_view key) {
  if (key.size() == 1) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // Needs Key::A to Key::Z, and Num0 to Num9 below, to be consecutive. Lowering the case first
    // makes "a" and "A" the same key.
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    if (c == ' ') return Key::Space;
    return Key::Unknown;
  }
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {"Enter", Key::Enter},         {"Escape", Key::Escape},       {"Backspace", Key::Backspace},
      {"Delete", Key::Delete},       {"Tab", Key::Tab},             {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},    {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down},
      {"Home", Key::Home},           {"End", Key::End},             {"F1", Key::F1},
      {"F2", Key::F2},               {"F3", Key::F3},               {"F12", Key::F12},
  };
  for (const Named& n : kNamed)
    if (n.name == key) return n.key;
  return Key::Unknown;
}

void WebInputMapper::Pads(const std::vector<Pad>& pads, std::vector<InputEvent>& out) {
  std::map<int, float> now;
  for (const Pad& p : pads) {
    if (!p.standard) continue;
    const float x = std::clamp(static_cast<float>(p.leftX), -1.0f, 1.0f);
    now[p.index] = x;
    const auto was = padX_.find(p.index);
    // A controller not seen in the last call counts as centred, so plugging one in at rest sends
    // nothing.
    const float before = was == padX_.end() ? 0.0f : was->second;
    if (x != before) {
      // If several sticks change in one call, each sends its event and the last in the list
      // becomes the owner.
      stickOwner_ = p.index;
      InputEvent ev;
      ev.kind = InputEvent::Kind::StickX;
      ev.value = x;
      out.push_back(ev);
    }
  }
  if (stickOwner_ >= 0 && !now.contains(stickOwner_)) {
    // A controller pulled out mid-steer must not leave the finger sliding.
    stickOwner_ = -1;
    InputEvent ev;
    ev.kind = InputEvent::Kind::StickX;
    ev.value = 0.0f;
    out.push_back(ev);
  }
  // Replacing the whole map forgets controllers that are gone, so one that returns starts from
  // centre again.
  padX_ = std::move(now);
}

}  // namespace rk
