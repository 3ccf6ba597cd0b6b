/*
 * Turns WAV bytes into interleaved 16-bit samples and wraps them in clips; Ogg Vorbis input is
 * handed to FromOgg instead. Load picks the decoder by extension and passes it the whole file in
 * memory. FromWav then walks the RIFF chunks, has ReadFormat check the fmt chunk, and passes the
 * first data chunk after it to Decode. Malformed WAV input ends in a DataError, while the
 * constructor's own checks throw std::invalid_argument.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

#include "engine/core/Data.h"

namespace rk {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

/// Reads little-endian fields and reports problems as "<file>: <where>: expected <what>".
class WavReader {
 public:
  WavReader(std::span<const std::uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  // Being noreturn lets callers use it as the last statement of a function that returns a value,
  // as FromWav does.
  [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
    throw DataError(name_ + ": " + where + ": expected " + expected);
  }
  // The reads here are not bounds-checked: the caller must first make sure the bytes from `at` on
  // exist.
  [[nodiscard]] std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  [[nodiscard]] std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  }
  [[nodiscard]] bool Tag(std::size_t at, const char* tag) const { return std::memcmp(&bytes_[at], tag, 4) == 0; }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  // A reference, so the string must outlive the reader; FromWav's own parameter does.
  const std::string& name_;
};

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  int sampleRate = 0;
  // Bytes in one frame, that is, one sample for each channel.
  int blockAlign = 0;
  int bits = 0;
};

// `at` is the start of the chunk's body, and the caller has already checked that `size` bytes
// follow it.
Format ReadFormat(const WavReader& r, std::size_t at, std::size_t size) {
  if (size < 16) r.Fail("fmt chunk", "at least 16 bytes, found " + std::to_string(size));
  Format f;
  f.tag = r.U16(at);
  f.channels = r.U16(at + 2);
  // Capped before the cast so that a huge value cannot turn negative; the cap is still far above
  // 384000, so the range check below rejects it.
  f.sampleRate = static_cast<int>(std::min<std::uint32_t>(r.U32(at + 4), 1u << 30));
  f.blockAlign = r.U16(at + 12);
  f.bits = r.U16(at + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40) r.Fail("fmt chunk", "40 bytes for the extensible format, found " + std::to_string(size));
    f.tag = r.U16(at + 24);  // first two bytes of the sub-format GUID
  }
  const bool pcm = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool flt = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
  if (!pcm && !flt)
    r.Fail("fmt chunk", "8/16/24/32-bit PCM or 32/64-bit float samples, found format " + std::to_string(f.tag) +
                            " with " + std::to_string(f.bits) + " bits");
  if (f.channels != 1 && f.channels != 2)
    r.Fail("fmt chunk", "1 or 2 channels, found " + std::to_string(f.channels));
  if (f.sampleRate < 1000 || f.sampleRate > 384000)
    r.Fail("fmt chunk", "a sample rate of 1000 to 384000 Hz, found " + std::to_string(f.sampleRate));
  // 16-bit stereo needs 2 * 16 / 8 = 4. Passing this check also means blockAlign is not zero,
  // which FromWav needs when it divides by it.
  if (f.blockAlign != f.channels * f.bits / 8)
    r.Fail("fmt chunk", "a block size of " + std::to_string(f.channels * f.bits / 8) + " bytes, found " +
                            std::to_string(f.blockAlign));
  return f;
}

// Scales by 32767 both ways, so -1.0 gives -32767 and 0.5 gives 16384. NaN is caught first because
// clamp would let it through to lround.
std::int16_t ToInt16(double v) {
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

// Expects a format accepted by ReadFormat and whole frames of data. The output keeps the input's
// channel order, one value per sample.
std::vector<std::int16_t> Decode(const Format& f, std::span<const std::uint8_t> data) {
  const std::size_t bytesPerSample = static_cast<std::size_t>(f.bits / 8);
  const std::size_t count = data.size() / bytesPerSample;
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &data[i * bytesPerSample];
    if (f.tag == kFormatFloat) {
      if (f.bits == 32) {
        std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        float v;
        std::memcpy(&v, &u, sizeof v);
        out[i] = ToInt16(v);
      } else {
        std::uint64_t u = 0;
        // Starts at the highest byte, so the little-endian value comes out right on any host.
        for (int b = 7; b >= 0; --b) u = (u << 8) | p[b];
        double v;
        std::memcpy(&v, &u, sizeof v);
        out[i] = ToInt16(v);
      }
      continue;
    }
    switch (f.bits) {
      // 128 is silence: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      case 8: out[i] = static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256); break;  // unsigned
      case 16: out[i] = static_cast<std::int16_t>(p[0] | (p[1] << 8)); break;
      // 24 and 32-bit samples keep just their top two bytes, without rounding: the bytes 56 34 12
      // (hex) give 0x1234.
      default: out[i] = static_cast<std::int16_t>(p[bytesPerSample - 2] | (p[bytesPerSample - 1] << 8)); break;
    }
  }
  return out;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
  // Must come before the modulo and frameCount() below, which both divide by the channel count.
  if (channels_ != 1 && channels_ != 2) throw std::invalid_argument(name_ + ": an audio clip has 1 or 2 channels");
  if (sampleRate_ <= 0) throw std::invalid_argument(name_ + ": an audio clip needs a positive sample rate");
  if (samples_.size() % static_cast<std::size_t>(channels_) != 0)
    throw std::invalid_argument(name_ + ": stereo samples come in pairs");
  // Counted in frames, not samples: 88200 stereo samples at 44100 Hz are 44100 frames, so 1
  // second.
  length_ = static_cast<float>(static_cast<double>(frameCount()) / sampleRate_);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, const std::string& name) {
  const WavReader r(bytes, name);
  // The size test comes first because Tag reads without checking.
  if (r.size() < 12 || !r.Tag(0, "RIFF") || !r.Tag(8, "WAVE")) r.Fail("header", "a RIFF/WAVE file");
  std::optional<Format> format;
  std::size_t at = 12;
  while (at + 8 <= r.size()) {
    const std::size_t size = r.U32(at + 4);
    const std::size_t body = at + 8;
    const bool isData = r.Tag(at, "data");
    // The loop condition keeps body within the file, so the subtraction cannot wrap. Comparing
    // with what is left also avoids adding an untested size, which could overflow a 32-bit size_t.
    if (size > r.size() - body) {
      r.Fail(isData ? "data chunk" : "chunk at byte " + std::to_string(at),
             std::to_string(size) + " bytes, found " + std::to_string(r.size() - body) + " (the file is truncated)");
    }
    if (r.Tag(at, "fmt ")) {
      format = ReadFormat(r, body, size);
    } else if (isData) {
      if (!format) r.Fail("data chunk", "a fmt chunk before the data");
      if (size % static_cast<std::size_t>(format->blockAlign) != 0)
        r.Fail("data chunk", "whole sample frames of " + std::to_string(format->blockAlign) + " bytes, found " +
                                 std::to_string(size) + " bytes");
      // Needs its own test, since a size of 0 passes the whole-frames check above.
      if (size == 0) r.Fail("data chunk", "at least one sample frame");
      return std::make_shared<AudioClip>(std::filesystem::path(name).stem().string(),
                                         Decode(*format, r.bytes().subspan(body, size)), format->channels,
                                         format->sampleRate);
    }
    // A 16-byte fmt body at 20 puts the next chunk at 36; a 5-byte body would be followed by one
    // padding byte.
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  r.Fail("data chunk", format ? "a data chunk (none found)" : "fmt and data chunks (none found)");
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::filesystem::path source = file;
  std::error_code ec;
  // The error_code overload reports a failed lookup as "not there" instead of throwing. With no
  // .ogg beside it, source stays the .wav, so the read error names the file that was asked for.
  if (source.extension() == ".wav" && !std::filesystem::exists(source, ec)) {
    const std::filesystem::path compressed = std::filesystem::path(source).replace_extension(".ogg");
    if (std::filesystem::is_regular_file(compressed, ec)) source = compressed;
  }
  const bool ogg = source.extension() == ".ogg";
  const std::string bytes = ReadDataFile(source, kMaxAssetFileBytes, ogg ? "a readable Ogg Vorbis file" : "a readable WAV file");
  // Only borrows from `bytes`, which stays alive until the decoder returns.
  const auto view = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return ogg ? FromOgg(view, source.string()) : FromWav(view, source.string());
}

std::shared_ptr<AudioClip> AudioClip::Shared(const std::filesystem::path& file) {
  static std::map<std::filesystem::path, std::shared_ptr<AudioClip>> cache;
  // Normalised by spelling alone, so "a/./b.wav" and "a/b.wav" share one entry, but a relative and
  // an absolute path to the same file do not.
  const std::filesystem::path key = file.lexically_normal();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto clip = Load(file);
  // Reached only after a successful Load; one that throws leaves no entry, and the next call tries
  // again.
  cache.emplace(key, clip);
  return clip;
}

}  // namespace rk
