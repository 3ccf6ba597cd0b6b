/*
 * Reads the sound table from a file, checks it as a whole, and plays its entries by name through
 * sources added to the manager's own object. SoundTable::Load does the reading and UseTable copies
 * the result into the manager. Awake then makes one source for each sound that does not stack,
 * while Play makes a new one per call for the others and schedules its removal.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/core/SuperInvoke.h"
#include "game/core/GameContext.h"

namespace game {

AudioManager::AudioManager(const std::filesystem::path& tableFile) { LoadTable(tableFile); }
AudioManager::AudioManager(const SoundTable& table) { UseTable(table); }

const std::vector<std::string>& AudioManager::PlayedNames() {
  static const std::vector<std::string> names = {"Air_Woosh", "Boost", "Coin",          "Crash", "Drift",
                                                 "Explosion", "Hit",   "Hit_Opponent",  "Item",  "Rocket_Launch",
                                                 "Water",     "Wood",  "Wrench",        "Bump",  "Rocket_Impact",
                                                 "Lose"};
  return names;
}

void AudioManager::Awake() {
  ClaimInstance(GameContext::Of(*this).audioManager);
  // Stacking sounds are left out because Play makes their sources, so one with playOnAwake set
  // stays silent until it is first played.
  for (Sound& s : sounds)
    if (!s.allowStacking) AddAudioSource(s, true);
}

void AudioManager::Visit(rk::FieldVisitor& v) {
  for (Sound& s : sounds) v(s.source);
}

// With assignSource false the sound does not point at the new source, so the caller has to arrange
// its removal, as Play does.
rk::AudioSource& AudioManager::AddAudioSource(Sound& s, bool assignSource) {
  rk::AudioSource& a = gameObject().AddComponent<rk::AudioSource>();
  if (assignSource) s.source = a;
  s.Configure(a);
  if (s.playOnAwake) a.Play();
  return a;
}

void AudioManager::Play(const std::string& name, float delay, float /*pitch*/) {
  auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
  if (it == sounds.end()) return;
  Sound& s = *it;
  rk::Engine& engine = gameObject().engine();

  if (s.allowStacking) {
    rk::AudioSource& a = AddAudioSource(s, false);
    if (s.name == "Coin") {
      const double now = engine.time().time;
      // With the defaults 0.1 and 0.5, coins at 0.0, 0.3 and 0.6 s are raised by 0, 0.1 and 0.2,
      // and a fourth at 1.1 s or later starts over at the base pitch.
      if (now >= coinStackResetTime) coinStackCount = 0;
      a.pitch += coinPitchIncrease * static_cast<float>(coinStackCount);
      coinStackCount += 1;
      coinStackResetTime = now + coinPitchResetDelay;
    }
    if (delay == -1.0f) {
      a.Play();
    } else {
      a.PlayDelayed(delay);
    }
    // Counted from this call, not from the (possibly delayed) start: a delayed play loses its tail.
    rk::Ref<rk::AudioSource> played(a);
    (void)SuperInvoke(
        *this,
        [played, &engine] {
          // The source may be gone by then, so it is looked up through its reference instead of
          // being held as a pointer.
          if (rk::AudioSource* p = played.Get()) engine.Destroy(*p);
        },
        s.clip ? s.clip->length() : 0.0f);
    return;
  }

  // A sound added to the table after start-up gets its source on first use.
  rk::AudioSource* source = s.source.Get();
  if (!source) source = &AddAudioSource(s, true);
  // Drawn from the sound's base pitch, not the source's last one, so offsets do not add up: base 1
  // with a range of -0.1 to 0.1 stays within 0.9 to 1.1.
  if (s.pitchVariable) source->pitch = s.pitch + engine.random().Range(s.pitchVariability.x, s.pitchVariability.y);
  if (delay == -1.0f) {
    source->Play();
  } else {
    source->PlayDelayed(delay);
  }
}

void AudioManager::LoadTable(const std::filesystem::path& file) { UseTable(SoundTable::Load(file)); }

void AudioManager::UseTable(const SoundTable& table) {
  coinPitchIncrease = table.coinPitchIncrease;
  coinPitchResetDelay = table.coinPitchResetDelay;
  sounds = table.sounds;
}

SoundTable SoundTable::Load(const std::filesystem::path& file) {
  SoundTable t;
  t.file = file.string();
  const rk::DataFile data = rk::DataFile::Load(file);
  const rk::DataNode root = data.root();
  t.coinPitchIncrease = root.Float("coinPitchIncrease", 0.0f, 1.0f);
  t.coinPitchResetDelay = root.Float("coinPitchResetDelay", 0.0f, 10.0f);
  std::vector<Sound>& table = t.sounds;
  for (const rk::DataNode& node : root.Array("sounds", 1)) {
    Sound s = Sound::FromData(node, file.parent_path());
    // Play picks the first match, so a second entry of a name could never be heard.
    if (std::any_of(table.begin(), table.end(), [&](const Sound& earlier) { return earlier.name == s.name; }))
      node.Fail("a name not used by an earlier sound (\"" + s.name + "\" repeats)", "name");
    table.push_back(std::move(s));
  }
  // Checked at load because Play ignores a name it cannot find, which would leave a missing entry
  // unnoticed.
  for (const std::string& name : AudioManager::PlayedNames())
    if (std::none_of(table.begin(), table.end(), [&](const Sound& s) { return s.name == name; }))
      root.Child("sounds").Fail("an entry named \"" + name + "\"");
  if (root.Has("loops"))
    for (const rk::DataNode& node : root.Array("loops")) t.loops.push_back(Sound::FromData(node, file.parent_path()));
  // Has to follow every read above, or fields still to be read would count as unread.
  data.RefuseUnread();
  return t;
}

const Sound& SoundTable::Loop(const std::string& name) const {
  for (const Sound& s : loops)
    if (s.name == name) return s;
  throw rk::DataError(file + ": loops: expected an entry named \"" + name + "\"");
}

// Returns a copy, since the table that Loop refers into is gone when this call ends. The whole
// file is read and checked each time.
Sound AudioManager::LoadLoop(const std::filesystem::path& file, const std::string& name) {
  return SoundTable::Load(file).Loop(name);
}

}  // namespace game
