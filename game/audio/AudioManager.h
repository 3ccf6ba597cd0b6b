#pragma once
// The scene's player of named sound effects. Sounds that do not stack own one source each,
// made at start-up and restarted by each play; stacking sounds get a fresh source per play,
// removed one clip length later. Rapid coin pickups climb in pitch.
//
// Muting is not done here: the settings set the master listener volume.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"
#include "game/audio/Sound.h"

namespace game {

/// assets/sounds.json, read once at start-up: the coin streak's pitch, the table of named
/// sounds and the kart's loops. Every race's AudioManager and the kart templates take theirs
/// from here.
struct SoundTable {
  std::string file;  ///< where it was read from, for messages
  float coinPitchIncrease = 0.1f;
  float coinPitchResetDelay = 0.5f;
  std::vector<Sound> sounds;
  std::vector<Sound> loops;

  /// Reads the table; every sound the game plays must be in it, once. Throws rk::DataError
  /// naming file and field.
  [[nodiscard]] static SoundTable Load(const std::filesystem::path& file);
  /// The entry of the "loops" list of that name; throws rk::DataError naming the file when the
  /// table has none.
  [[nodiscard]] const Sound& Loop(const std::string& name) const;
};

class AudioManager : public rk::Component, public SceneSingleton<AudioManager> {
  RK_COMPONENT(AudioManager)
 public:
  AudioManager() = default;
  /// Reads the sound table from `tableFile` (assets/sounds.json); throws rk::DataError.
  explicit AudioManager(const std::filesystem::path& tableFile);
  /// Plays the sounds of a table read at start-up.
  explicit AudioManager(const SoundTable& table);

  /// The live manager, or null when the scene has none.

  // Authored.
  std::vector<Sound> sounds;
  float coinPitchIncrease = 0.1f;    ///< pitch added per coin already in the current streak
  float coinPitchResetDelay = 0.5f;  ///< a streak ends when no coin sound has started for this long

  /// Plays the named sound: at once when `delay` is -1, otherwise after `delay` seconds of game
  /// time. `pitch` is not used. An unknown name plays nothing.
  void Play(const std::string& name, float delay = -1.0f, float pitch = -1.0f);
  /// Adds a source for `s` to this object, configured from the sound; with `assignSource` it
  /// becomes the sound's own source. Starts it at once when the sound plays on awake.
  rk::AudioSource& AddAudioSource(Sound& s, bool assignSource);

  /// Reads coinPitchIncrease, coinPitchResetDelay and the table from a sound table file. Every
  /// sound the game plays must be in it, once. Throws rk::DataError naming file and field.
  void LoadTable(const std::filesystem::path& file);
  void UseTable(const SoundTable& table);
  /// Reads one entry of the table file's "loops" list ("Engine_Loop", "Thruster_Loop"): the
  /// kart's own looping sources are configured from it with Sound::Configure.
  [[nodiscard]] static Sound LoadLoop(const std::filesystem::path& file, const std::string& name);
  /// The names the game plays; the table must hold each.
  [[nodiscard]] static const std::vector<std::string>& PlayedNames();

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  int coinStackCount = 0;            ///< coins in the current streak
  double coinStackResetTime = 0.0;   ///< game time at which the streak ends
};

}  // namespace game
