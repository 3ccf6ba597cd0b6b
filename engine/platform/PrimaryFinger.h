#pragma once
/// The press button a touch screen makes: the first finger down presses it, moves it and lets it
/// go; other fingers touching meanwhile are ignored. Shared by the desktop and web input mappers.
#include <optional>

#include "engine/input/Input.h"

namespace rk {

enum class TouchPhase { Start, Move, End };

template <typename FingerId>
class PrimaryFinger {
 public:
  /// The pointer event one finger's start, move or end makes; none for any finger but the one
  /// that presses.
  [[nodiscard]] std::optional<InputEvent::Kind> Track(TouchPhase phase, FingerId finger) {
    if (phase == TouchPhase::Start) {
      if (down_) return std::nullopt;  // a second finger does not press again
      down_ = true;
      finger_ = finger;
      return InputEvent::Kind::PointerDown;
    }
    if (!down_ || finger != finger_) return std::nullopt;
    if (phase == TouchPhase::Move) return InputEvent::Kind::PointerMove;
    down_ = false;
    return InputEvent::Kind::PointerUp;
  }
  [[nodiscard]] bool down() const { return down_; }

 private:
  bool down_ = false;
  FingerId finger_{};
};

}  // namespace rk
