#pragma once
/// Turns SDL events into the engine's input events: the left mouse button and the first finger
/// are the primary press button, positions in drawable pixels with the origin bottom-left. Game
/// controllers are opened as they are plugged in; their left stick steers the virtual finger.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/NonCopyable.h"
#include "engine/input/Input.h"
#include "engine/platform/PointerSurface.h"
#include "engine/platform/PrimaryFinger.h"

namespace rk {

class SdlInputMapper : NonCopyable {
 public:
  SdlInputMapper() = default;

  /// Window size in SDL's window units and the drawable size in pixels (they differ on
  /// high-density displays).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  /// Appends the input events for one SDL event (none for events that are not input).
  void Translate(const SDL_Event& event, std::vector<InputEvent>& out);
  [[nodiscard]] static Key MapKey(SDL_Keycode key);
  /// Game controllers open now (plugged in and recognised).
  [[nodiscard]] std::size_t controllerCount() const { return controllers_.size(); }
  /// The open game controllers (owned here; valid until the next Translate).
  [[nodiscard]] std::vector<SDL_GameController*> controllers() const {
    std::vector<SDL_GameController*> open;
    for (const auto& [id, c] : controllers_) open.push_back(c.get());
    return open;
  }

 private:
  [[nodiscard]] Vec2 FromWindow(float x, float y) const;

  PointerSurface surface_;  ///< the window in SDL's window units
  PrimaryFinger<SDL_FingerID> finger_;
  struct CloseController {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, CloseController>> controllers_;
  SDL_JoystickID stickOwner_ = -1;  ///< the controller whose stick moved last
};

}  // namespace rk
