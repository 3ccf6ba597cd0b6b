/*
 * Holds one volume for the whole process, clamped when set; a value that is not finite becomes 0,
 * silence.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace rk {

namespace {
float& MasterVolume() {
  static float volume = 1.0f;
  return volume;
}
}  // namespace

void AudioListener::SetVolume(float volume) {
  MasterVolume() = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioListener::volume() { return MasterVolume(); }

}  // namespace rk
