#pragma once
/// The desktop's haptics: every pulse of a pattern rumbles each connected game controller
/// (SDL_GameControllerRumble), at the pulse's strength on both motors. Without a controller,
/// or with one that cannot rumble, nothing is felt.
#include <SDL.h>

#include <vector>

#include "engine/core/NonCopyable.h"
#include "engine/sdk/Haptics.h"

namespace rk {

class SdlInputMapper;

class SdlRumble : public HapticsBackend {
 public:
  /// The controllers are the ones `mapper` has open; it must outlive this backend.
  explicit SdlRumble(const SdlInputMapper& mapper) : mapper_(mapper) {}

  void Play(const HapticPattern& pattern) override;
  void Update() override;

  /// A pulse's strength as SDL's motor intensity (0..0xFFFF).
  [[nodiscard]] static Uint16 Intensity(float strength);

 private:
  [[nodiscard]] static double Now();
  void Rumble(const std::vector<HapticPulse>& pulses);

  const SdlInputMapper& mapper_;
  HapticPulseClock clock_;
};

/// Installs a backend for one scope and puts the previous one back after it.
class ScopedHapticsBackend : NonCopyable {
 public:
  ScopedHapticsBackend(Haptics& haptics, std::unique_ptr<HapticsBackend> backend)
      : haptics_(haptics), previous_(haptics.SetBackend(std::move(backend))) {}
  ~ScopedHapticsBackend() { (void)haptics_.SetBackend(std::move(previous_)); }

 private:
  Haptics& haptics_;
  std::unique_ptr<HapticsBackend> previous_;
};

}  // namespace rk
