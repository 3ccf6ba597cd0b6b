/*
 * Play starts a pattern on the clock and Update polls it for the pulses now due, each of which
 * goes to the controllers open at that moment.
 */
#include "engine/platform/SdlRumble.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/SdlInputMapper.h"

namespace rk {

// NaN and infinities give 0, since clamp would let NaN through. A strength of 0.5 is 32767.5,
// rounded to 32768.
Uint16 SdlRumble::Intensity(float strength) {
  const float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
  return static_cast<Uint16>(std::lround(s * 65535.0f));
}

double SdlRumble::Now() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

void SdlRumble::Play(const HapticPattern& pattern) {
  clock_.Start(pattern, Now());
  Rumble(clock_.Due(Now()));  // the first pulse at once, not at the next frame
}

void SdlRumble::Update() {
  if (!clock_.idle()) Rumble(clock_.Due(Now()));
}

void SdlRumble::Rumble(const std::vector<HapticPulse>& pulses) {
  for (const HapticPulse& p : pulses) {
    const Uint16 motor = Intensity(p.strength);
    // A negative length would wrap to a huge unsigned one, so it becomes 0.
    const Uint32 ms = static_cast<Uint32>(std::max(p.milliseconds, 0));
    for (SDL_GameController* c : mapper_.controllers()) (void)SDL_GameControllerRumble(c, motor, motor, ms);
  }
}

}  // namespace rk
