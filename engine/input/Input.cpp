#include "engine/input/Input.h"

#include <algorithm>

namespace rk {

void Input::BeginFrame(std::uint64_t frame) {
  pressedThisFrame_ = false;
  releasedThisFrame_ = false;
  keysDown_.clear();
  keysUp_.clear();
  keysRepeated_.clear();
  text_.clear();
  for (const auto& s : scripted_)
    if (s.frame == frame) pending_.push_back(s.event);
  std::erase_if(scripted_, [frame](const Scripted& s) { return s.frame <= frame; });
  while (!pending_.empty()) {
    Apply(pending_.front());
    pending_.pop_front();
  }
}

void Input::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      pointer_ = e.position;
      if (!held_) pressedThisFrame_ = true;
      held_ = true;
      break;
    case InputEvent::Kind::PointerUp:
      pointer_ = e.position;
      if (held_) releasedThisFrame_ = true;
      held_ = false;
      break;
    case InputEvent::Kind::PointerMove:
      pointer_ = e.position;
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
