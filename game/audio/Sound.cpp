/*
 * Turns one record of the sound table into a Sound and copies a Sound's settings onto an audio
 * source. FromData refuses unknown fields before it reads any, then loads the clip and checks the
 * values; it leaves the source reference unset for AudioManager to fill.
 */
#include "game/audio/Sound.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/Data.h"

namespace game {

namespace {
// Has to list every field FromData reads, because a key missing here is refused before the read.
constexpr std::array<std::string_view, 9> kFields = {"name",         "clip",          "volume",
                                                     "pitch",        "pitchVariable", "pitchVariability",
                                                     "allowStacking", "loop",         "playOnAwake"};
}  // namespace

Sound Sound::FromData(const rk::DataNode& node, const std::filesystem::path& dir) {
  if (!node.IsObject()) node.Fail("a sound record (an object)");
  // A misspelt flag would otherwise be dropped without a word.
  for (const std::string& key : node.Keys())
    if (std::find(kFields.begin(), kFields.end(), key) == kFields.end())
      node.Fail("only the fields name, clip, volume, pitch, pitchVariable, pitchVariability, allowStacking, "
                "loop and playOnAwake",
                key);
  Sound s;
  s.name = node.String("name");
  if (s.name.empty()) node.Fail("a non-empty name", "name");
  const std::filesystem::path clipPath = node.AssetPath("clip", dir);
  try {
    s.clip = rk::AudioClip::Shared(clipPath);
  } catch (const rk::DataError& e) {
    // Rethrown so that the message names the table and the record as well as the reason the clip
    // failed.
    throw rk::DataError(node.file() + ": " + node.path() + ".clip: expected a WAV file that loads (" + e.what() + ")");
  }
  s.volume = node.Float("volume", 0.0f, 1.0f);
  s.pitch = node.Float("pitch", 0.05f, 4.0f);
  s.pitchVariable = node.BoolOr("pitchVariable", false);
  if (node.Has("pitchVariability")) {
    s.pitchVariability = node.Vec2Field("pitchVariability", -4.0f, 4.0f);
    if (s.pitchVariability.x > s.pitchVariability.y) node.Fail("[low, high] with low <= high", "pitchVariability");
    // Testing the low end is enough, as the high end is not below it. With pitch 0.5 a low of -0.5
    // gives 0 and is refused, while -0.4 leaves 0.1.
    if (s.pitch + s.pitchVariability.x <= 0.0f) node.Fail("a range that keeps the pitch above 0", "pitchVariability");
  }
  s.allowStacking = node.BoolOr("allowStacking", false);
  s.loop = node.BoolOr("loop", false);
  s.playOnAwake = node.BoolOr("playOnAwake", false);
  return s;
}

// playOnAwake is not applied here; AudioManager::AddAudioSource acts on it.
void Sound::Configure(rk::AudioSource& target) const {
  target.clip = clip;
  target.volume = volume;
  target.pitch = pitch;
  target.loop = loop;
}

}  // namespace game
