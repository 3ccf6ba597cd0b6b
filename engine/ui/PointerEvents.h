#pragma once
/// What the EventSystem tells UI components about the pointer. A component receives an event
/// by deriving from the matching handler interface; events go to the topmost raycast target
/// under the pointer, or to the nearest of its ancestors that handles that event.
#include "engine/math/Math.h"

namespace rk {

class GameObject;

struct PointerEventData {
  Vec2 position{0.0f};       ///< screen pixels, origin bottom-left
  Vec2 pressPosition{0.0f};  ///< where the current press began
  GameObject* target = nullptr;  ///< the object the event is delivered to
  GameObject* hit = nullptr;     ///< the raycast target actually under the pointer
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  /// Sent to the object that took the press, wherever the pointer is released.
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  /// A press and release over the same handler.
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};

/// Keyboard focus: the selected object gets OnSelect, and OnDeselect when a press lands elsewhere.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};

}  // namespace rk
