#pragma once
/// Plays audio clips on a game object: one main voice (Play, PlayDelayed, Stop) plus one-shots.
///
/// The source keeps its own playhead from the clip length, its pitch and the engine's clock, so
/// isPlaying() and time() are right whether or not a sound device exists. Playback runs in real
/// time (a slowed game does not slow the sound down); a delayed start counts game time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace rk {

class AudioSource : public Component {
  RK_COMPONENT(AudioSource)

 public:
  /// One sounding copy of a clip.
  struct Voice {
    std::uint64_t serial = 0;  ///< unique per play, so the device tells a restart from a continuation
    std::shared_ptr<AudioClip> clip;
    double playhead = 0.0;      ///< seconds into the clip (double: frame steps add up exactly)
    float volumeScale = 1.0f;
    bool main = false;         ///< the Play/Stop voice; the others are one-shots
  };

  AudioSource() = default;
  /// Copies the authored fields only; the copy is silent.
  AudioSource(const AudioSource& other);

  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;   ///< 0..1
  float pitch = 1.0f;    ///< playback speed; 2 plays an octave up in half the time
  bool loop = false;     ///< the main voice starts over at the end of the clip
  bool playOnAwake = false;  ///< plays before the first frame and whenever re-enabled

  /// Starts the clip from the beginning, cutting the main voice if it was playing.
  /// Does nothing without a clip or while the source is disabled or its object inactive.
  void Play();
  /// Stops the main voice and starts it after `seconds` of game time.
  void PlayDelayed(float seconds);
  /// Plays a clip once over whatever the source is playing, at volume × volumeScale.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  /// Stops every voice and cancels a delayed start.
  void Stop();

  /// Some voice is sounding (a delayed start still waiting does not count).
  [[nodiscard]] bool isPlaying() const;
  /// A PlayDelayed start is still waiting.
  [[nodiscard]] bool isScheduled() const;
  /// Seconds into the clip of the main voice; 0 when it is not playing.
  [[nodiscard]] float time() const;
  /// The voices sounding now (for the sound device).
  [[nodiscard]] const std::vector<Voice>& voices() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  /// Moves every playhead up to the engine's current time and starts a due delayed play.
  void Advance() const;
  void AddVoice(std::shared_ptr<AudioClip> voiceClip, float volumeScale, bool main);
  void NotifyDevice();
  /// Tells the sound device of a play that has started (or been scheduled).
  void AnnouncePlay();

  mutable std::vector<Voice> voices_;
  mutable std::optional<double> scheduledAt_;  ///< game time at which a delayed play starts
  mutable double advancedAt_ = -1.0;           ///< real time up to which the playheads are counted
  bool startPassed_ = false;                   ///< playOnAwake has had its before-first-frame chance
};

}  // namespace rk
