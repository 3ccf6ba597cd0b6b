// The Ogg Vorbis decoder (stb_vorbis, from Debian's libstb-dev) compiled once, here: the web page
// ships its sounds compressed. Its macros are many and short, so our own headers come first.
#include <cstdlib>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Data.h"

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include "engine/core/ForeignCode.h"
RK_FOREIGN_CODE_BEGIN
#include <stb/stb_vorbis.h>
RK_FOREIGN_CODE_END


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
