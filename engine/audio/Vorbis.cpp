// The Ogg Vorbis decoder (stb_vorbis, from Debian's libstb-dev) compiled once, here: the web page
// ships its sounds compressed. Its macros are many and short, so our own headers come first.
#include <cstdlib>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Data.h"

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wunused-value"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#pragma clang diagnostic ignored "-Wshadow"
#pragma clang diagnostic ignored "-Wpedantic"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_vorbis.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif


namespace rk {

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::span<const std::uint8_t> bytes, const std::string& name) {
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  const int frames = bytes.empty() ? -1
                                   : stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                              &channels, &rate, &decoded);
  const std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
  if (frames <= 0 || !decoded)
    throw DataError(name + ": expected an Ogg Vorbis file with at least one sample (cannot decode it)");
  if (channels != 1 && channels != 2)
    throw DataError(name + ": expected a mono or stereo sound, found " + std::to_string(channels) + " channels");
  std::vector<std::int16_t> samples(decoded, decoded + static_cast<std::size_t>(frames) * channels);
  return std::make_shared<AudioClip>(std::filesystem::path(name).stem().string(), std::move(samples), channels,
                                     rate);
}

}  // namespace rk
