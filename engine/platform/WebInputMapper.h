#pragma once
/// Turns the browser's pointer and key events into the engine's input events, the way the
/// desktop mapper does for SDL's: the primary mouse button and the first finger are the press
/// button, a second finger is ignored, positions in drawable pixels with the origin bottom-left.
/// Browser positions come in CSS pixels from the canvas's top-left corner.
#include <map>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/PointerSurface.h"
#include "engine/platform/PrimaryFinger.h"

namespace rk {

class WebInputMapper {
 public:
  /// The canvas's size on the page (CSS pixels) and its drawing buffer (pixels).
  void SetSizes(double cssWidth, double cssHeight, int drawableWidth, int drawableHeight);

  void MouseDown(int button, double x, double y, std::vector<InputEvent>& out) const;
  void MouseUp(int button, double x, double y, std::vector<InputEvent>& out) const;
  void MouseMove(double x, double y, std::vector<InputEvent>& out) const;

  struct Touch {
    long id = 0;
    double x = 0.0, y = 0.0;
    bool changed = false;  ///< this touch is what the event is about
  };
  using TouchPhase = rk::TouchPhase;
  /// One touch event with every touch it lists (`changed` marks those it reports). An ended or
  /// cancelled touch is End.
  void TouchEvent(TouchPhase phase, const std::vector<Touch>& touches, std::vector<InputEvent>& out);

  /// A key event; `key` is the browser's KeyboardEvent.key. A key down that types a character
  /// also yields a Text event (unless a control or meta key is held).
  void KeyEvent(bool down, std::string_view key, bool repeat, bool ctrlOrMeta, std::vector<InputEvent>& out) const;
  [[nodiscard]] static Key MapKey(std::string_view key);

  [[nodiscard]] bool fingerDown() const { return finger_.down(); }

  /// One game controller as the Gamepad API shows it in a frame.
  struct Pad {
    int index = 0;
    bool standard = false;  ///< the browser's "standard" mapping: axis 0 is the left stick's x
    double leftX = 0.0;     ///< -1 (left) to 1 (right)
  };
  /// The controllers connected this frame (sampled once a frame: the API has no axis events).
  /// As on the desktop, the left stick of the controller that moved last steers: a StickX event
  /// when its position changes, and a StickX of 0 when the steering controller goes away.
  /// Controllers without the standard mapping are left out (their axes mean anything).
  void Pads(const std::vector<Pad>& pads, std::vector<InputEvent>& out);

 private:
  [[nodiscard]] Vec2 FromCss(double x, double y) const;
  void Pointer(InputEvent::Kind kind, double x, double y, std::vector<InputEvent>& out) const;

  PointerSurface surface_;  ///< the canvas in CSS pixels
  PrimaryFinger<long> finger_;
  std::map<int, float> padX_;  ///< each standard controller's last stick position
  int stickOwner_ = -1;        ///< the controller whose stick moved last
};

}  // namespace rk
