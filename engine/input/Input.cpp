#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace rk {

void Input::BeginFrame(std::uint64_t frame, float realDeltaTime, Vec2 screenSize) {
  pressedThisFrame_ = false;
  releasedThisFrame_ = false;
  keysDown_.clear();
  keysUp_.clear();
  keysRepeated_.clear();
  text_.clear();
  for (const auto& s : scripted_)
    if (s.frame == frame) pending_.push_back(s.event);
  std::erase_if(scripted_, [frame](const Scripted& s) { return s.frame <= frame; });
  for (const InputEvent& e : deferred_) pending_.push_front(e);
  deferred_.clear();
  while (!pending_.empty()) {
    Apply(pending_.front());
    pending_.pop_front();
  }
  MoveVirtualFinger(realDeltaTime, screenSize);
}

float Input::steerAxis() const {
  float axis = 0.0f;
  if (GetKey(Key::Right) || GetKey(Key::D)) axis += 1.0f;
  if (GetKey(Key::Left) || GetKey(Key::A)) axis -= 1.0f;
  if (std::abs(stickX_) > virtualFinger_.deadZone) axis += stickX_;
  return std::clamp(axis, -1.0f, 1.0f);
}

void Input::MoveVirtualFinger(float realDeltaTime, Vec2 screenSize) {
  const float axis = virtualFinger_.speed > 0.0f ? steerAxis() : 0.0f;
  if (virtualDown_) {
    if (axis == 0.0f) {
      virtualDown_ = false;
      held_ = false;
      releasedThisFrame_ = true;
      pointer_ = realPointer_;
    } else {
      pointer_.x += axis * virtualFinger_.speed * screenSize.x * realDeltaTime;
    }
  } else if (axis != 0.0f && !held_ && !releasedThisFrame_) {
    // The press lands where a thumb would rest, the centre of the screen; it slides from the
    // next frame on, as a finger first touches and then drags.
    virtualDown_ = true;
    held_ = true;
    pressedThisFrame_ = true;
    pointer_ = screenSize * 0.5f;
  }
}

void Input::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      realPointer_ = e.position;
      if (virtualDown_) {
        // A real finger takes over: the virtual one lifts this frame and the real one presses in
        // the next, so each drag sees its own press and release.
        virtualDown_ = false;
        held_ = false;
        releasedThisFrame_ = true;
        deferred_.push_back(e);
        break;
      }
      pointer_ = e.position;
      if (!held_) pressedThisFrame_ = true;
      held_ = true;
      break;
    case InputEvent::Kind::PointerUp:
      realPointer_ = e.position;
      if (virtualDown_) break;  // the real button was not the one holding the press
      pointer_ = e.position;
      if (held_) releasedThisFrame_ = true;
      held_ = false;
      break;
    case InputEvent::Kind::PointerMove:
      realPointer_ = e.position;
      if (!virtualDown_) pointer_ = e.position;
      break;
    case InputEvent::Kind::StickX:
      stickX_ = std::clamp(e.value, -1.0f, 1.0f);
      break;
    case InputEvent::Kind::KeyDown:
      if (!keysHeld_.contains(e.key)) keysDown_.insert(e.key);
      keysHeld_.insert(e.key);
      break;
    case InputEvent::Kind::KeyRepeat:
      if (keysHeld_.contains(e.key)) keysRepeated_.insert(e.key);
      break;
    case InputEvent::Kind::KeyUp:
      if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
      break;
    case InputEvent::Kind::Text:
      text_ += e.text;
      break;
  }
}

}  // namespace rk
