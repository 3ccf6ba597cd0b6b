#pragma once
// One named sound of the sound table: its clip and how it plays.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class DataNode;
}  // namespace rk

namespace game {

struct Sound {
  std::string name;                     ///< the key the game plays it by
  std::shared_ptr<rk::AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;                   ///< base pitch
  bool pitchVariable = false;           ///< own-source sounds draw a pitch offset at each play
  rk::Vec2 pitchVariability{0.0f, 0.0f};  ///< range of that offset (x low, y high)
  bool allowStacking = false;           ///< each play gets its own source, so plays overlap
  bool loop = false;
  bool playOnAwake = false;             ///< starts the moment its source is created
  rk::Ref<rk::AudioSource> source;      ///< own source of a sound that does not stack; set at start-up

  /// Reads one record of the table; `clip` is a WAV path relative to `dir`, the table's folder.
  /// Throws rk::DataError naming the file and the field.
  [[nodiscard]] static Sound FromData(const rk::DataNode& node, const std::filesystem::path& dir);
  /// Gives a source this sound's clip, volume, pitch and loop flag.
  void Configure(rk::AudioSource& target) const;
};

}  // namespace game
