// The WAV reader: any bytes decode to a clip or end in rk::DataError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/core/Data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)rk::AudioClip::FromWav(std::span<const std::uint8_t>(data, size), "fuzz.wav");
  } catch (const rk::DataError&) {
  }
  return 0;
}
