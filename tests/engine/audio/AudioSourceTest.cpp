/*
 * Pins down the playback timing of AudioSource without a sound device. The SilentAudio fixture
 * steps an engine by fixed 1/60 s frames, so durations become exact frame counts: a 0.5 s clip is
 * over after 30 frames at normal pitch. The tests start, delay, loop, overlap, disable and clone
 * the source, then read its playhead, state flags and voice list between frames. Since only Frame
 * moves time on, whatever is checked straight after a call must have happened inside that call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace rk::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A mono clip of seconds * rate zero samples, 11025 for 0.5 s at the default rate. A fractional
// count is cut down, so 0.25 s gives 5512 samples.
std::shared_ptr<AudioClip> SilentClip(float seconds, int rate = 22050) {
  return std::make_shared<AudioClip>("clip", std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate), 0),
                                     1, rate);
}

// A headless engine stepped at 1/60 s with a silent audio system and one source holding a 0.5 s clip.
class SilentAudio : public ::testing::Test {
 protected:
  // Runs after the member initialisers below, so the object and its source already exist when the
  // audio system is added. The fixed seed keeps random choices the same from run to run.
  SilentAudio() {
    engine.random().Seed(7);
    engine.AddSystem<AudioSystem>(false);
    source.clip = SilentClip(0.5f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  /// Frames until the source stops (at most `limit`).
  int FramesUntilSilent(int limit = 1000) {
    // Counts from 1, so the result includes the frame in which the source stopped; -1 means it was
    // still playing after the limit.
    for (int i = 1; i <= limit; ++i) {
      engine.Frame(kFrame);
      if (!source.isPlaying()) return i;
    }
    return -1;
  }

  // Must stay the first member: the object is created from the engine and the source from the
  // object, in declaration order.
  Engine engine;
  GameObject& object = engine.CreateObject("speaker");
  AudioSource& source = object.AddComponent<AudioSource>();
};

TEST_F(SilentAudio, PlayheadFollowsClipLengthAndPitch) {
  struct Case {
    float pitch;
    int frames;  // frames after Play until the 0.5 s clip is over
  };
  for (const Case& c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
    SCOPED_TRACE(c.pitch);
    source.pitch = c.pitch;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    Frames(6);
    // The playhead counts clip seconds, not elapsed ones: after 6 frames (0.1 s) at pitch 2 it
    // stands at 0.2.
    EXPECT_NEAR(source.time(), 0.1f * c.pitch, 1e-4f);
    // The 6 frames already stepped are added back. At pitch 2 the clip lasts 0.25 s, which is 15
    // frames in total.
    EXPECT_EQ(FramesUntilSilent() + 6, c.frames);
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
  }
}

TEST_F(SilentAudio, WithoutAnyAudioSystemTheSourceStillKeepsTime) {
  Engine bare;
  GameObject& o = bare.CreateObject("speaker");
  auto& s = o.AddComponent<AudioSource>();
  s.clip = SilentClip(0.25f);
  s.Play();
  // 14 frames are about 0.233 s, just short of the 0.25 s clip; the next frame ends it.
  for (int i = 0; i < 14; ++i) bare.Frame(kFrame);
  EXPECT_TRUE(s.isPlaying());
  bare.Frame(kFrame);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SilentAudio, LoopKeepsPlayingAndWrapsUntilStopped) {
  source.loop = true;
  source.Play();
  Frames(100);  // 1.67 s: more than three times round
  EXPECT_TRUE(source.isPlaying());
  // 100 frames are 1.667 s; three full passes of 0.5 s leave the playhead near 0.167.
  EXPECT_NEAR(source.time(), 100.0f / 60.0f - 1.5f, 1e-3f);
  source.loop = false;  // finishes the current pass, then stops
  // About 0.333 s of the current pass remains, which is 20 frames.
  EXPECT_EQ(FramesUntilSilent(), 20);
  source.loop = true;
  source.Play();
  Frames(3);
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SilentAudio, PlayDelayedStartsAfterTheDelayInGameTime) {
  struct Case {
    float timeScale;
    int waitFrames;  // frames of 1/60 s real time until a 0.2 s game-time delay is over
  };
  for (const Case& c : {Case{1.0f, 12}, Case{0.5f, 24}}) {
    SCOPED_TRACE(c.timeScale);
    // Halving the time scale makes each frame worth 1/120 s of game time, so the 0.2 s delay takes
    // 24 frames instead of 12.
    engine.time().timeScale = c.timeScale;
    source.PlayDelayed(0.2f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isScheduled());
    Frames(c.waitFrames - 1);
    EXPECT_FALSE(source.isPlaying());
    Frames(1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FALSE(source.isScheduled());
    // The frame that starts the clip does not advance it, so the full 30 frames are still to come.
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    // The clip itself plays in real time once started.
    EXPECT_EQ(FramesUntilSilent(), 30);
  }
}

TEST_F(SilentAudio, PlayRestartsAndStopCancelsADelayedStart) {
  source.Play();
  Frames(20);
  source.Play();
  EXPECT_FLOAT_EQ(source.time(), 0.0f);
  EXPECT_EQ(source.voices().size(), 1u);
  // A full 30 frames, not the 10 that were left of the first play.
  EXPECT_EQ(FramesUntilSilent(), 30);

  source.Play();
  source.PlayDelayed(0.1f);  // cuts the running play
  EXPECT_FALSE(source.isPlaying());
  source.Stop();
  // The delay was 6 frames long, so 20 frames would show a start that Stop had failed to cancel.
  Frames(20);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FALSE(source.isScheduled());
}

TEST_F(SilentAudio, OneShotsOverlapTheMainVoice) {
  source.Play();
  Frames(10);
  source.PlayOneShot(SilentClip(0.1f));
  source.PlayOneShot(SilentClip(0.1f), 0.5f);
  EXPECT_EQ(source.voices().size(), 3u);
  // Six frames are 0.1 s, exactly the length of the one-shots.
  Frames(6);
  EXPECT_EQ(source.voices().size(), 1u);  // the one-shots are over, the main voice goes on
  EXPECT_NEAR(source.time(), 16.0f / 60.0f, 1e-4f);
}

TEST_F(SilentAudio, DisabledSourcesDoNotPlayAndDeactivationStops) {
  source.Play();
  object.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  // Play on an inactive object must be ignored. The steps below repeat this for a disabled
  // component and for a source without a clip.
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  object.SetActive(true);
  source.SetEnabled(false);
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  source.SetEnabled(true);
  source.clip = nullptr;
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SilentAudio, PlayOnAwakeStartsBeforeTheFirstFrameAndOnEachReEnable) {
  GameObject& o = engine.CreateObject("ambience");
  auto& s = o.AddComponent<AudioSource>();
  s.clip = SilentClip(1.0f);
  s.playOnAwake = true;  // set after creation, as a scene builder does
  EXPECT_FALSE(s.isPlaying());
  engine.Frame(kFrame);
  EXPECT_TRUE(s.isPlaying());
  o.SetActive(false);
  o.SetActive(true);
  // No frame is stepped after switching the object back on, so the restart has to happen within
  // SetActive itself.
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.time(), 0.0f);
}

TEST_F(SilentAudio, ClonesCopyTheSettingsButNotThePlay) {
  source.volume = 0.3f;
  source.pitch = 1.5f;
  source.loop = true;
  source.Play();
  // The original is playing at this point, so the last check shows that the running state stays
  // behind.
  GameObject& copy = engine.Instantiate(object);
  auto* s = copy.GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip, source.clip);
  EXPECT_FLOAT_EQ(s->volume, 0.3f);
  EXPECT_FLOAT_EQ(s->pitch, 1.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace rk::test
