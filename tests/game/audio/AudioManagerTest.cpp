/*
 * Tests the sound player in two halves: how it plays sounds, and how it reads its table from a
 * file. The playing tests share a fixture whose manager wakes with three silent sounds, then look
 * at the audio sources on its object to see what a Play call did. Sounds that do not stack own one
 * source that is reused, while a stacking sound adds a source per play that goes away after one
 * clip length. Time moves by whole frames, or by setting the engine clock directly where an exact
 * boundary matters. The file tests write tables to a scratch folder and match the refusal
 * messages, and a last one checks that a race uses the table already in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/app/GameAssets.h"
#include "game/audio/AudioManager.h"
#include "game/audio/Sound.h"
#include "../TheGame.h"
#include "tests/TempFolder.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A silent mono clip. Its length follows from the sample count: 0.5 s at 22050 samples a second is
// 11025 samples.
std::shared_ptr<rk::AudioClip> Clip(const char* name, float seconds) {
  return std::make_shared<rk::AudioClip>(name, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 22050), 0),
                                         1, 22050);
}

// With `stacking` false the manager gives the sound a source of its own on waking. The fields not
// set here keep their defaults, and the tests count on a base pitch of 1.
Sound MakeSound(const char* name, float seconds, bool stacking) {
  Sound s;
  s.name = name;
  s.clip = Clip(name, seconds);
  s.allowStacking = stacking;
  return s;
}

// A headless engine at 1/60 s with a manager holding a stacking 0.5 s "Coin", an own-source
// 0.3 s "Hit" with a variable pitch and an own-source "Drift"; coin streaks end after 0.25 s.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    // A fixed seed makes the random pitches repeat from run to run, so the test that expects
    // successive draws to differ cannot fail by chance.
    engine.random().Seed(1234);
    engine.AddSystem<rk::AudioSystem>(false);
    manager.sounds.push_back(MakeSound("Coin", 0.5f, true));
    Sound hit = MakeSound("Hit", 0.3f, false);
    hit.pitchVariable = true;
    hit.pitchVariability = {-0.2f, 0.2f};
    manager.sounds.push_back(hit);
    manager.sounds.push_back(MakeSound("Drift", 1.0f, false));
    manager.coinPitchIncrease = 0.1f;
    manager.coinPitchResetDelay = 0.25f;
    object.SetActive(true);  // the manager wakes with its table filled
  }

  // Used in a member initializer: the object has to be asleep before the manager is added to it,
  // which happens before the constructor body fills the sound list.
  static rk::GameObject& Inactive(rk::GameObject& o) {
    o.SetActive(false);
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Tests rely on the order of this list: the two own sources made on waking come first, then the
  // stacked ones in order of their Play calls.
  std::vector<rk::AudioSource*> Sources() {
    std::vector<rk::AudioSource*> out;
    object.GetComponents(out);
    return out;
  }
  /// The source made by the latest stacking play.
  rk::AudioSource& Newest() { return *Sources().back(); }
  // Throws on an unknown name, so a slip in a test ends that test with a message. The reference
  // points into the manager's vector and holds only until the vector grows.
  Sound& Named(const std::string& name) {
    for (Sound& s : manager.sounds)
      if (s.name == name) return s;
    throw std::runtime_error("no sound " + name);
  }

  // The declaration order matters, since members are built from top to bottom: the object needs
  // the engine, and the manager needs the object, already inactive.
  rk::Engine engine;
  rk::GameObject& object = Inactive(engine.CreateObject("Audio"));
  AudioManager& manager = object.AddComponent<AudioManager>();
};

TEST_F(AudioManagerTest, CreationMakesOneSourcePerOwnSourceSoundAndSetsInstance) {
  EXPECT_EQ(TheGame().audioManager.Get(), &manager);
  ASSERT_EQ(Sources().size(), 2u);  // Hit and Drift; Coin stacks and has none
  EXPECT_FALSE(Named("Coin").source);
  ASSERT_TRUE(Named("Hit").source);
  EXPECT_EQ(Named("Hit").source->clip, Named("Hit").clip);
  EXPECT_FALSE(Named("Hit").source->isPlaying());

  // A second manager leaves the live one in place.
  rk::GameObject& other = engine.CreateObject("Audio 2");
  // This object is active, so the second manager wakes at once and has its chance to take over.
  other.AddComponent<AudioManager>();
  EXPECT_EQ(TheGame().audioManager.Get(), &manager);
}

TEST_F(AudioManagerTest, PlayOnAwakeSoundsStartWhenTheirSourceIsMade) {
  rk::GameObject& o = engine.CreateObject("Ambience");
  // The sources are made on waking, so the object sleeps until the list is filled. The fixture's
  // manager is already the registered one, which shows that a later manager still makes sources
  // for its own sounds.
  o.SetActive(false);
  auto& m = o.AddComponent<AudioManager>();
  Sound wind = MakeSound("Wind", 1.0f, false);
  wind.playOnAwake = true;
  wind.loop = true;
  m.sounds.push_back(wind);
  o.SetActive(true);
  ASSERT_TRUE(m.sounds[0].source);
  EXPECT_TRUE(m.sounds[0].source->isPlaying());
  EXPECT_TRUE(m.sounds[0].source->loop);
}

TEST_F(AudioManagerTest, CoinPitchClimbsThroughAStreakAndStartsOverAfterThePause) {
  struct Step {
    double sinceLast;  // game seconds since the previous coin
    float pitch;
  };
  // The gap is measured from the previous coin and not from the start of the streak. The fourth
  // coin comes 0.25 s after the third and resets to 1.0; the fifth comes 0.249 s later and climbs
  // to 1.1.
  const double delay = manager.coinPitchResetDelay;  // 0.25
  // 0.1 s apart: 1.0, 1.1, 1.2. A coin exactly the reset delay after the last one starts over;
  // one a moment sooner still climbs.
  const std::vector<Step> steps = {{0.0, 1.0f}, {0.1, 1.1f}, {0.1, 1.2f}, {delay, 1.0f}, {delay - 0.001, 1.1f},
                                   {0.1, 1.2f}, {0.1, 1.3f}, {1.0, 1.0f}};
  double now = 0.0;
  for (const Step& step : steps) {
    now += step.sinceLast;
    // Setting the clock instead of running frames hits the boundary exactly, where steps of 1/60 s
    // would round it. With no frames run, no stacked source is removed either, so the newest one
    // belongs to this play.
    engine.time().time = now;
    manager.Play("Coin", -1.0f, -1.0f);
    EXPECT_NEAR(Newest().pitch, step.pitch, 1e-5f) << "at " << now;
    EXPECT_TRUE(Newest().isPlaying());
  }
}

TEST_F(AudioManagerTest, CoinStreakInFramesResetsOnceTheDelayHasPassed) {
  manager.Play("Coin", -1.0f, -1.0f);
  // Six frames are 0.1 s, well inside the 0.25 s reset delay, so the second and third coins climb
  // to 1.1 and 1.2.
  Frames(6);
  manager.Play("Coin", -1.0f, -1.0f);
  Frames(6);
  manager.Play("Coin", -1.0f, -1.0f);
  EXPECT_NEAR(Newest().pitch, 1.2f, 1e-5f);
  Frames(15);  // 0.25 s
  manager.Play("Coin", -1.0f, -1.0f);
  EXPECT_NEAR(Newest().pitch, 1.0f, 1e-5f);
}

TEST_F(AudioManagerTest, FlyingCoinTripleCountsAsAStreakAtCallTime) {
  manager.Play("Coin", -1.0f, -1.0f);
  // The second argument is the delay in seconds, and a negative one starts the sound at once. All
  // three calls fall on the same game time, so the pitch steps up by call and not by when the
  // sound is heard.
  manager.Play("Coin", 0.1f, -1.0f);
  manager.Play("Coin", 0.2f, -1.0f);
  const auto sources = Sources();
  ASSERT_EQ(sources.size(), 5u);  // two own sources, three stacked
  EXPECT_NEAR(sources[2]->pitch, 1.0f, 1e-5f);
  EXPECT_NEAR(sources[3]->pitch, 1.1f, 1e-5f);
  EXPECT_NEAR(sources[4]->pitch, 1.2f, 1e-5f);
  EXPECT_TRUE(sources[2]->isPlaying());
  EXPECT_FALSE(sources[3]->isPlaying());  // still waiting for its delay
}

TEST_F(AudioManagerTest, StackedSourceIsRemovedOneClipLengthAfterTheCallEvenWhenDelayed) {
  manager.Play("Coin", 0.2f, -1.0f);
  // The Ref turns false once its source is removed, so it can still be tested after the removal,
  // when a plain reference would dangle.
  rk::Ref<rk::AudioSource> delayed(Newest());
  manager.Play("Coin", -1.0f, -1.0f);
  rk::Ref<rk::AudioSource> atOnce(Newest());
  EXPECT_TRUE(atOnce->isPlaying());  // stacked plays overlap

  // The frame counts below add up to 30, which is the clip's 0.5 s: 11 and 1 reach the 0.2 s
  // delay, 17 more stop one frame short of the end, and the last one crosses it.
  Frames(11);
  EXPECT_FALSE(delayed->isPlaying());
  Frames(1);  // 0.2 s: the delayed play starts
  EXPECT_TRUE(delayed->isPlaying());
  Frames(17);  // 0.483 s: both still there
  ASSERT_TRUE(delayed);
  ASSERT_TRUE(atOnce);
  EXPECT_TRUE(delayed->isPlaying());
  Frames(1);  // 0.5 s after the call: gone, though the delayed one had 0.2 s left to play
  EXPECT_FALSE(delayed);
  EXPECT_FALSE(atOnce);
  // Only the sources owned by Hit and Drift remain.
  EXPECT_EQ(Sources().size(), 2u);
}

TEST_F(AudioManagerTest, OwnSourceRestartsAndDrawsANewPitchEachPlay) {
  rk::AudioSource& hit = *Named("Hit").source;
  std::vector<float> pitches;
  for (int i = 0; i < 4; ++i) {
    manager.Play("Hit", -1.0f, -1.0f);
    EXPECT_TRUE(hit.isPlaying());
    EXPECT_FLOAT_EQ(hit.time(), 0.0f);  // a replay cuts the previous one
    // The base pitch of 1 plus a draw from [-0.2, 0.2] gives 0.8 to 1.2.
    EXPECT_GE(hit.pitch, 0.8f);
    EXPECT_LE(hit.pitch, 1.2f);
    pitches.push_back(hit.pitch);
    // Three frames are 0.05 s of a 0.3 s clip, so the next Play arrives while the sound is still
    // running and the zero time above proves a restart.
    Frames(3);
  }
  EXPECT_EQ(Sources().size(), 2u);  // reused, never added to
  EXPECT_NE(pitches[0], pitches[1]);
  EXPECT_NE(pitches[1], pitches[2]);

  // Without pitchVariable the base pitch stays.
  rk::AudioSource& drift = *Named("Drift").source;
  manager.Play("Drift", -1.0f, -1.0f);
  EXPECT_FLOAT_EQ(drift.pitch, 1.0f);
}

TEST_F(AudioManagerTest, OwnSourceDelayedPlayStartsAfterTheDelay) {
  rk::AudioSource& drift = *Named("Drift").source;
  manager.Play("Drift", 0.1f, -1.0f);
  // The 0.1 s delay is six frames, so the sound must be silent after five and playing after the
  // sixth.
  Frames(5);
  EXPECT_FALSE(drift.isPlaying());
  Frames(1);
  EXPECT_TRUE(drift.isPlaying());
}

TEST_F(AudioManagerTest, StackingSoundIgnoresPitchVariable) {
  Named("Coin").pitchVariable = true;
  // The range lies well away from zero: if it were applied, the pitch would be at least 1.5 and
  // could not pass for the base pitch.
  Named("Coin").pitchVariability = {0.5f, 0.6f};
  manager.Play("Coin", -1.0f, -1.0f);
  EXPECT_NEAR(Newest().pitch, 1.0f, 1e-6f);
}

// Names must match exactly, so a change of case, a trailing space and an empty name all miss. A
// miss adds no source, which leaves the two own ones.
TEST_F(AudioManagerTest, UnknownNamesPlayNothing) {
  for (const char* name : {"coin", "Coin ", "", "Missing"}) {
    manager.Play(name, -1.0f, -1.0f);
    EXPECT_EQ(Sources().size(), 2u) << name;
  }
  EXPECT_FALSE(Named("Hit").source->isPlaying());
}

// ---- the sound table file ----------------------------------------------------------------------

TEST(SoundTable, ShippedTableHoldsEverySoundTheGamePlaysAndTheKartLoops) {
  const auto file = std::filesystem::path(RAMKART_ASSET_DIR) / "sounds.json";
  // LoadTable needs no engine or game object, so a bare manager on the stack will do.
  AudioManager m;
  m.LoadTable(file);
  EXPECT_GT(m.coinPitchIncrease, 0.0f);
  EXPECT_GT(m.coinPitchResetDelay, 0.0f);
  for (const std::string& name : AudioManager::PlayedNames()) {
    SCOPED_TRACE(name);
    auto it = std::find_if(m.sounds.begin(), m.sounds.end(), [&](const Sound& s) { return s.name == name; });
    ASSERT_NE(it, m.sounds.end());
    ASSERT_TRUE(it->clip);
    EXPECT_GE(it->clip->length(), 0.1f);
    EXPECT_LE(it->clip->length(), 1.5f);
    EXPECT_FALSE(it->loop);
  }
  auto coin = std::find_if(m.sounds.begin(), m.sounds.end(), [](const Sound& s) { return s.name == "Coin"; });
  // The loop above has already asserted that the played names are present, Coin among them, so the
  // iterator is valid here.
  EXPECT_TRUE(coin->allowStacking);
  for (const char* loop : {"Engine_Loop", "Thruster_Loop"}) {
    // The kart loops are fetched by name straight from the file, apart from the manager's list.
    const Sound s = AudioManager::LoadLoop(file, loop);
    EXPECT_TRUE(s.loop) << loop;
    ASSERT_TRUE(s.clip) << loop;
  }
}

using SoundTableFiles = rk::test::TempFolder;

TEST_F(SoundTableFiles, BadTablesNameTheFileAndTheField) {
  std::filesystem::create_directories(dir / "sounds");
  // A valid one-sample clip for the records to point at.
  const std::vector<unsigned char> wav = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                          16,  0,   0,   0,   1,  0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                          2,   0,   16,  0,   'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};
  Write(dir / "sounds" / "Tick.wav", std::string(wav.begin(), wav.end()));
  // Builds a table that is valid but for `first`, which lands at index 0, and the names in `skip`.
  // The played names follow in order, so a "Coin" put first makes the regular one at index 3 the
  // repeat that the message must name.
  auto table = [](const std::string& first, const std::vector<std::string>& skip = {}) {
    std::string sounds = first;
    for (const std::string& name : AudioManager::PlayedNames()) {
      if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
      // An empty `first` must not leave a leading comma, which would make the text invalid JSON
      // and hide the error under test.
      if (!sounds.empty()) sounds += ",\n";
      sounds += R"({"name": ")" + name + R"(", "clip": "sounds/Tick.wav", "volume": 1, "pitch": 1})";
    }
    return R"({"coinPitchIncrease": 0.1, "coinPitchResetDelay": 0.5, "sounds": [)" + sounds + "]}";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a played sound is missing", table("", {"Wrench"}), "sounds: expected an entry named \"Wrench\""},
      {"a name repeats", table(R"({"name": "Coin", "clip": "sounds/Tick.wav", "volume": 1, "pitch": 1})"),
       "sounds[3].name: expected a name not used by an earlier sound (\"Coin\" repeats)"},
      {"a misspelt flag", table(R"({"name": "X", "clip": "sounds/Tick.wav", "volume": 1, "pitch": 1, "allowStaking": true})"),
       "sounds[0].allowStaking: expected only the fields"},
      {"volume out of range", table(R"({"name": "X", "clip": "sounds/Tick.wav", "volume": 2, "pitch": 1})"),
       "sounds[0].volume"},
      {"missing clip file", table(R"({"name": "X", "clip": "sounds/Nope.wav", "volume": 1, "pitch": 1})"),
       "sounds[0].clip: expected a WAV file that loads"},
      {"backwards pitch range",
       table(R"({"name": "X", "clip": "sounds/Tick.wav", "volume": 1, "pitch": 1, "pitchVariability": [0.2, -0.2]})"),
       "sounds[0].pitchVariability: expected [low, high] with low <= high"},
      {"no coin streak settings", R"({"sounds": []})", "coinPitchIncrease"},
  };
  const auto file = dir / "sounds.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(file, c.text);
    // A new manager per case, so nothing from an earlier table can affect the next load.
    AudioManager m;
    try {
      m.LoadTable(file);
      ADD_FAILURE() << "accepted a bad table";
    } catch (const rk::DataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

// The sound table is read once, with the other assets at start-up: a race builds its sound
// player from that copy and reads no file for it, even with the asset folder gone (an empty one
// in its place).
TEST_F(SoundTableFiles, ARaceReadsNoSoundFileAndPlaysTheTableReadAtStartUp) {
  // The fixture is built while the asset path still points at the real folder; only the start of
  // the race sees the empty one.
  GameFixture game;
  const std::filesystem::path saved = rk::AssetDir();
  rk::AssetDir() = dir;
  game.StartRace();
  // Restored before the checks, because a failing ASSERT returns at once and would leave later
  // tests with the wrong folder.
  rk::AssetDir() = saved;

  AudioManager* manager = GameContext::Of(game.engine).audioManager.Get();
  ASSERT_NE(manager, nullptr);
  const SoundTable& table = GameAssets::Get().sounds;
  // The loop below indexes both lists by the same number, so a difference in size has to end the
  // test here.
  ASSERT_EQ(manager->sounds.size(), table.sounds.size());
  for (std::size_t i = 0; i < table.sounds.size(); ++i) {
    EXPECT_EQ(manager->sounds[i].name, table.sounds[i].name);
    // Clips are held by shared pointer, so equality means the very same clip object and not a
    // second one read with equal samples.
    EXPECT_EQ(manager->sounds[i].clip, table.sounds[i].clip);
  }
  EXPECT_EQ(manager->coinPitchIncrease, table.coinPitchIncrease);
  EXPECT_EQ(GameAssets::Get().racers.engineLoop.clip, table.Loop("Engine_Loop").clip);
}

}  // namespace
}  // namespace game::test
