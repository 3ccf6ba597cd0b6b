#pragma once
/// Decoded sound data: signed 16-bit samples (interleaved when stereo) with their rate and length.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rk {

class AudioClip {
 public:
  /// samples holds channels interleaved values per frame; channels is 1 or 2.
  AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int sampleRate);

  /// Reads a RIFF/WAVE file (8, 16, 24 or 32-bit PCM or 32/64-bit float, mono or stereo) or an
  /// Ogg Vorbis one (.ogg). A .wav that is not there is read from the .ogg beside it, where the
  /// build ships its sounds compressed (the web page). A missing, truncated or unsupported file
  /// throws rk::DataError naming the file.
  [[nodiscard]] static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
  /// Decodes WAV bytes; `name` stands for the file in error messages and becomes the clip's name.
  [[nodiscard]] static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes,
                                                          const std::string& name);
  /// Decodes Ogg Vorbis bytes, as FromWav.
  [[nodiscard]] static std::shared_ptr<AudioClip> FromOgg(std::span<const std::uint8_t> bytes,
                                                          const std::string& name);
  /// One decoded copy per file for the whole run, so every race reuses the clips of the last.
  [[nodiscard]] static std::shared_ptr<AudioClip> Shared(const std::filesystem::path& file);

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] int channels() const { return channels_; }
  [[nodiscard]] int sampleRate() const { return sampleRate_; }
  [[nodiscard]] std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  /// Seconds at pitch 1; game logic times things by it.
  [[nodiscard]] float length() const { return length_; }
  [[nodiscard]] const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  std::string name_;
  std::vector<std::int16_t> samples_;
  int channels_;
  int sampleRate_;
  float length_;
};

}  // namespace rk
