#pragma once
/// Pointer (mouse or first touch), primary press button and keyboard state for the current frame.
///
/// The steering keys (left/right arrows, A/D) and a game controller's left stick move a virtual
/// finger: it presses at the screen centre when they are pushed, slides sideways while they are
/// held and lifts when they are let go, so everything that reads a drag reads them as one.
///
/// The platform reports raw events as they arrive; BeginFrame() turns them into this frame's
/// pressed / released / held states. Tests and the autoplay driver queue scripted events for
/// given frames instead.
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/math/Math.h"

namespace rk {

/// Keys the game and its tools use, independent of the platform's key codes.
enum class Key {
  Unknown, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Enter, Escape, Backspace, Delete, Tab, Left, Right, Up, Down, Home, End, F1, F2, F3, F12,
};

/// One raw input event.
struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, KeyRepeat, Text, StickX };
  Kind kind = Kind::PointerMove;
  Vec2 position{0.0f};  ///< screen pixels, origin at the bottom-left corner
  Key key = Key::Unknown;
  std::string text;     ///< UTF-8 text typed, for Kind::Text
  float value = 0.0f;   ///< stick deflection -1 (left) .. 1 (right), for Kind::StickX
};

/// How the steering keys and the stick move the virtual finger.
struct VirtualFingerSettings {
  float speed = 0.0f;     ///< screen widths per second at full deflection; 0 turns the finger off
  float deadZone = 0.0f;  ///< stick deflection below this counts as centred
};

class Input {
 public:
  /// Queues a raw event; it takes effect at the next BeginFrame.
  void Push(const InputEvent& e) { pending_.push_back(e); }
  /// Queues an event to be applied at the start of the given frame number.
  void Script(std::uint64_t frame, const InputEvent& e) { scripted_.push_back({frame, e}); }
  void ClearScript() { scripted_.clear(); }

  /// Applies the events queued for this frame and moves the virtual finger by the frame's real
  /// time over a screen of the given size. Called by the engine at the top of the frame.
  void BeginFrame(std::uint64_t frame, float realDeltaTime = 0.0f, Vec2 screenSize = Vec2(0.0f));

  void SetVirtualFinger(const VirtualFingerSettings& settings) { virtualFinger_ = settings; }
  [[nodiscard]] const VirtualFingerSettings& virtualFinger() const { return virtualFinger_; }
  /// The press button is held by the virtual finger rather than a mouse or a touch.
  [[nodiscard]] bool virtualFingerDown() const { return virtualDown_; }
  /// The steering deflection this frame, -1..1: keys plus the stick beyond its dead zone.
  [[nodiscard]] float steerAxis() const;

  // Primary press button: the primary mouse button or a touch.
  [[nodiscard]] bool GetMouseButtonDown(int button = 0) const { return button == 0 && pressedThisFrame_; }
  [[nodiscard]] bool GetMouseButtonUp(int button = 0) const { return button == 0 && releasedThisFrame_; }
  [[nodiscard]] bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
  /// Pointer position in screen pixels, origin bottom-left.
  [[nodiscard]] Vec2 mousePosition() const { return pointer_; }

  [[nodiscard]] bool GetKeyDown(Key k) const { return keysDown_.contains(k); }
  [[nodiscard]] bool GetKeyUp(Key k) const { return keysUp_.contains(k); }
  [[nodiscard]] bool GetKey(Key k) const { return keysHeld_.contains(k); }
  /// Went down this frame, or the platform's key repeat fired for it while held (text editing).
  [[nodiscard]] bool GetKeyDownOrRepeat(Key k) const { return keysDown_.contains(k) || keysRepeated_.contains(k); }
  /// Text typed this frame (UTF-8).
  [[nodiscard]] const std::string& inputString() const { return text_; }

 private:
  void Apply(const InputEvent& e);
  void MoveVirtualFinger(float realDeltaTime, Vec2 screenSize);

  std::deque<InputEvent> pending_;
  struct Scripted {
    std::uint64_t frame;
    InputEvent event;
  };
  std::vector<Scripted> scripted_;
  std::vector<InputEvent> deferred_;  ///< a real press that came while the virtual finger was down
  Vec2 pointer_{0.0f};
  Vec2 realPointer_{0.0f};  ///< where the mouse or touch last was
  float stickX_ = 0.0f;
  bool virtualDown_ = false;
  VirtualFingerSettings virtualFinger_;
  bool held_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  std::unordered_set<Key> keysHeld_, keysDown_, keysUp_, keysRepeated_;
  std::string text_;
};

}  // namespace rk
