/*
 * Tracks what a source is playing as a list of voices whose playheads follow the engine's clock,
 * so game logic gets answers even with no AudioSystem. Advance brings that list up to date, and
 * the queries and play calls run it first. At most one voice is the main one; one-shots play
 * beside it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Serial.h"

namespace rk {

// Copies the settings only: a clone starts with no voices and no pending start.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

// Does nothing more when repeated at the same clock reading. With pitch 2, 0.5 s moves a playhead
// by 1 s.
void AudioSource::Advance() const {
  const Time& t = gameObject().engine().time();
  const double now = t.unscaledTime;
  if (advancedAt_ >= 0.0 && now > advancedAt_ && !voices_.empty()) {
    const double step = (now - advancedAt_) * (std::isfinite(pitch) ? std::max(pitch, 0.0f) : 0.0f);
    for (Voice& v : voices_) {
      v.playhead += step;
      const double length = v.clip->length();
      // A zero length is skipped because fmod by zero gives NaN.
      if (v.main && loop && length > 0.0) v.playhead = std::fmod(v.playhead, length);
    }
    std::erase_if(voices_, [this](const Voice& v) { return !(v.main && loop) && v.playhead >= v.clip->length(); });
  }
  advancedAt_ = now;
  // The wait runs on time, the playheads on unscaledTime.
  if (scheduledAt_ && t.time >= *scheduledAt_) {
    scheduledAt_.reset();
    if (clip) voices_.push_back(Voice{NextSerial<Voice>(), clip, 0.0, 1.0f, true});
  }
}

void AudioSource::AddVoice(std::shared_ptr<AudioClip> voiceClip, float volumeScale, bool main) {
  // Comes first so the new voice is not moved by time that passed before it began.
  Advance();
  if (main) std::erase_if(voices_, [](const Voice& v) { return v.main; });
  voices_.push_back(Voice{NextSerial<Voice>(), std::move(voiceClip), 0.0, volumeScale, main});
}

void AudioSource::NotifyDevice() {
  if (AudioSystem* system = gameObject().engine().GetSystem<AudioSystem>()) system->Track(*this);
}

void AudioSource::AnnouncePlay() {
  if (AudioSystem* system = gameObject().engine().GetSystem<AudioSystem>()) system->OnPlay.Raise(*this);
}

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  // Otherwise a pending delayed start would later add a second main voice.
  scheduledAt_.reset();
  AddVoice(clip, 1.0f, true);
  NotifyDevice();
  AnnouncePlay();
}

// Silences the main voice at once and announces now, not when the sound begins. Even a zero wait
// starts only at the next Advance.
void AudioSource::PlayDelayed(float seconds) {
  if (!clip || !isActiveAndEnabled()) return;
  Advance();
  std::erase_if(voices_, [](const Voice& v) { return v.main; });
  const float wait = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  scheduledAt_ = gameObject().engine().time().time + wait;
  NotifyDevice();
  AnnouncePlay();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  AddVoice(std::move(oneShot), std::max(volumeScale, 0.0f), false);
  NotifyDevice();
  AnnouncePlay();
}

void AudioSource::Stop() {
  const bool hadAny = !voices_.empty() || scheduledAt_.has_value();
  voices_.clear();
  scheduledAt_.reset();
  if (hadAny) NotifyDevice();
}

bool AudioSource::isPlaying() const {
  Advance();
  // One-shots count; a start still waiting does not.
  return !voices_.empty();
}

bool AudioSource::isScheduled() const {
  Advance();
  return scheduledAt_.has_value();
}

float AudioSource::time() const {
  Advance();
  for (const Voice& v : voices_)
    if (v.main) return static_cast<float>(v.playhead);
  return 0.0f;
}

// The reference is to the live list, which later calls change.
const std::vector<AudioSource::Voice>& AudioSource::voices() const {
  Advance();
  return voices_;
}

void AudioSource::Start() {
  startPassed_ = true;
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
  // The first enable comes before the authored fields are set; Start plays that one.
  if (startPassed_ && playOnAwake) Play();
}

// Nothing resumes afterwards: enabling again plays from the beginning, and only with playOnAwake.
void AudioSource::OnDisable() { Stop(); }

// Ends finished voices and begins due ones even when nobody queries the source.
void AudioSource::LateUpdate() {
  if (!voices_.empty() || scheduledAt_) Advance();
}

}  // namespace rk
