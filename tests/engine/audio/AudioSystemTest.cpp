/*
 * Covers AudioSystem in two modes. The plain tests run it without a device, where sources keep
 * their play state but no device voice is taken, and check the limits of the master volume. The
 * DeviceAudio fixture asks for a device and compares activeVoices with what the source is doing
 * through restarts, one-shots, loops, delays and destruction. Its tests are skipped where no
 * device can be opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace rk::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A sawtooth that climbs from -5000 to 4800 every 50 samples, 441 Hz at this rate. The sum is
// unsigned and wraps for the first 25 samples of each period; narrowing to 16 bits brings the
// negative values back.
std::shared_ptr<AudioClip> ToneClip(float seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 22050));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 200 - 5000);
  return std::make_shared<AudioClip>("tone", std::move(samples), 1, 22050);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AudioSystem, HeadlessNeverOpensADeviceAndSaysSoAtMostOnce) {
  ::testing::internal::CaptureStderr();
  {
    Engine engine;
    auto& audio = engine.AddSystem<AudioSystem>(false);
    EXPECT_TRUE(audio.silent());
    EXPECT_TRUE(audio.deviceName().empty());
    GameObject& o = engine.CreateObject("speaker");
    auto& s = o.AddComponent<AudioSource>();
    s.clip = ToneClip(0.1f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // The source counts as playing although the system holds no device voice for it.
    EXPECT_EQ(audio.activeVoices(), 0u);
  }
  { Engine again; again.AddSystem<AudioSystem>(false); }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Two silent systems were created during the capture, yet the notice may appear once at most.
  // Zero also passes, so the test does not depend on whether it was already given earlier in the
  // process.
  EXPECT_LE(Count(err, "the game runs silent"), 1u) << err;
}

TEST(AudioSystem, MasterVolumeIsClampedToZeroToOne) {
  for (auto [in, out] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.4f, 0.4f}, {3.0f, 1.0f}, {-1.0f, 0.0f}}) {
    AudioListener::SetVolume(in);
    EXPECT_FLOAT_EQ(AudioListener::volume(), out);
  }
  // The volume is static and outlives the test, so full volume is put back for the tests that
  // follow.
  AudioListener::SetVolume(1.0f);
}

// The real OpenAL path, on OpenAL Soft's output-less backend so no speaker makes a sound.
class DeviceAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the audio system is added, since OpenAL Soft reads the variable when it
    // initialises.
    setenv("ALSOFT_DRIVERS", "null", 1);
    audio = &engine.AddSystem<AudioSystem>(true);
    // Skipping leaves SetUp here, and the test body does not run, so no test sees a silent system
    // or a source without its clip.
    if (audio->silent()) GTEST_SKIP() << "OpenAL could not open its null device here";
    source.clip = ToneClip(0.25f);
  }
  Engine engine;
  AudioSystem* audio = nullptr;
  GameObject& object = engine.CreateObject("speaker");
  AudioSource& source = object.AddComponent<AudioSource>();
};

TEST_F(DeviceAudio, VoicesFollowTheSourcesPlayRestartStopAndEnd) {
  source.Play();
  EXPECT_EQ(audio->activeVoices(), 1u);
  source.Play();  // a restart reuses the one voice
  source.Play();
  EXPECT_EQ(audio->activeVoices(), 1u);
  source.PlayOneShot(ToneClip(0.5f));
  EXPECT_EQ(audio->activeVoices(), 2u);
  // Stop ends the one-shot along with the main voice, taking the count from 2 to 0.
  source.Stop();
  EXPECT_EQ(audio->activeVoices(), 0u);

  source.Play();
  // 15 frames are 0.25 s, the length of the clip.
  for (int i = 0; i < 15; ++i) engine.Frame(kFrame);  // the tracked clip is over
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio->activeVoices(), 0u);
}

TEST_F(DeviceAudio, LoopsHoldTheirVoiceAndDestroyedSourcesLetGo) {
  source.loop = true;
  source.Play();
  // 30 frames are 0.5 s, two passes of the clip, so the voice must have survived the wrap.
  for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio->activeVoices(), 1u);
  // The object and source references must not be used once the next frame has ended; only the
  // system is asked afterwards.
  engine.Destroy(object);
  engine.Frame(kFrame);  // destroyed at the end of this frame
  engine.Frame(kFrame);
  EXPECT_EQ(audio->activeVoices(), 0u);
}

TEST_F(DeviceAudio, DelayedStartReachesTheDeviceWhenDue) {
  source.PlayDelayed(0.1f);
  EXPECT_EQ(audio->activeVoices(), 0u);
  // 6 frames are exactly the 0.1 s delay.
  for (int i = 0; i < 6; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio->activeVoices(), 1u);
}

}  // namespace
}  // namespace rk::test
