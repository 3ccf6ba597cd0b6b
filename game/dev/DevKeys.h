#pragma once
// The desktop test keys (B clears the save, G hits every kart with a rocket) wipe progress on a
// stray key press, so they only work when the game was started with --dev.
namespace game {

struct DevKeys {
  static inline bool enabled = false;
};

}  // namespace game
