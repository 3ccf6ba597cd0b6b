/*
 * Mirrors the voices that audio sources report onto OpenAL sources. Track, FrameUpdate and
 * SceneUnloaded all lead to Sync, which gives new voice serials a device slot, refreshes the slots
 * it already has, and then releases those the pass did not meet. The sources own the playheads, so
 * the device reads a playhead once, when a voice starts, and runs by itself from there. Buffers
 * are shared by clip and stopped OpenAL sources are reused. When no device could be set up,
 * device_ stays null and these calls do nothing.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace rk {

namespace {

/// The silent notice goes out once per run, however many engines a test program makes.
void SaySilentOnce(const char* reason) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "ramkart: sound off (%s); the game runs silent\n", reason);
}

}  // namespace

struct AudioSystem::Device {
  struct CloseDevice {
    void operator()(ALCdevice* d) const { alcCloseDevice(d); }
  };
  struct DestroyContext {
    void operator()(ALCcontext* c) const {
      // A context must not be destroyed while it is current, so it is detached first.
      if (alcGetCurrentContext() == c) alcMakeContextCurrent(nullptr);
      alcDestroyContext(c);
    }
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;  ///< the address alone could be reused by a later clip
    ALuint name = 0;
  };
  struct Slot {
    ALuint source = 0;
    std::uint64_t seen = 0;  ///< last sync pass in which the voice still existed
  };

  // Declared first so it is closed last.
  std::unique_ptr<ALCdevice, CloseDevice> device;
  std::unique_ptr<ALCcontext, DestroyContext> context;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  std::unordered_map<std::uint64_t, Slot> voices;  ///< by voice serial
  std::vector<ALuint> idle;                        ///< stopped sources ready for reuse
  std::uint64_t pass = 0;
  // Gain last sent to the listener; the negative start value differs from any ordinary volume, so
  // the first pass sends it.
  float listenerGain = -1.0f;

  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // Runs before the members are destroyed, while the context still exists. Sources are deleted
  // before buffers because OpenAL refuses to delete a buffer that a source still uses.
  ~Device() {
    if (!context) return;
    alcMakeContextCurrent(context.get());
    for (auto& [serial, slot] : voices) Release(slot.source);
    voices.clear();
    for (ALuint s : idle) alDeleteSources(1, &s);
    for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer.name);
  }

  // Stops before detaching, since the buffer of a playing source cannot be changed. Detaching lets
  // the clip's buffer be deleted while the source waits in the idle list.
  void Release(ALuint source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    idle.push_back(source);
  }

  // Uploads a clip on first use and returns the cached name afterwards; 0 means OpenAL refused. An
  // expired entry at the same address belongs to an earlier clip, so it is replaced.
  [[nodiscard]] ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (!it->second.clip.expired()) return it->second.name;
      alDeleteBuffers(1, &it->second.name);
      buffers.erase(it);
    }
    // Clears any older error, so the checks below report only these calls.
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip->samples();
    alBufferData(name, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(samples[0])), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &name);
      return 0;
    }
    buffers.emplace(clip.get(), Buffer{clip, name});
    return name;
  }

  [[nodiscard]] ALuint AcquireSource() {
    if (!idle.empty()) {
      const ALuint s = idle.back();
      idle.pop_back();
      return s;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of voices: this one stays silent
    // Every sound in the game is 2D: sources sit on the listener.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    return s;
  }

  // Gain is volume times volumeScale, capped at 4: 0.5 × 0.5 gives 0.25, while 3 × 2 gives 4. A
  // gain that is not finite becomes silence, and such a pitch becomes normal speed.
  void Apply(ALuint s, const AudioSource& source, const AudioSource::Voice& v) {
    const float gain = std::max(source.volume, 0.0f) * v.volumeScale;
    alSourcef(s, AL_GAIN, std::isfinite(gain) ? std::min(gain, 4.0f) : 0.0f);
    alSourcef(s, AL_PITCH, std::isfinite(source.pitch) ? std::clamp(source.pitch, 0.0f, 8.0f) : 1.0f);
    alSourcei(s, AL_LOOPING, v.main && source.loop ? AL_TRUE : AL_FALSE);
  }

  void SyncVoice(const AudioSource& source, const AudioSource::Voice& v) {
    auto [it, isNew] = voices.try_emplace(v.serial);
    Slot& slot = it->second;
    slot.seen = pass;
    // A known voice only has its settings refreshed; seeking it again would disturb playback. A
    // slot left with source 0 stays silent and is not retried while its voice lasts.
    if (!isNew) {
      if (slot.source) Apply(slot.source, source, v);
      return;
    }
    const ALuint buffer = BufferFor(v.clip);
    slot.source = buffer ? AcquireSource() : 0;
    if (!slot.source) return;
    alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(slot.source, source, v);
    // The playhead can be past zero when the device first meets the voice, so playback joins
    // there, at most at the clip's end. The offset refers to the attached buffer and so comes
    // after it.
    alSourcef(slot.source, AL_SEC_OFFSET, std::clamp(static_cast<float>(v.playhead), 0.0f, v.clip->length()));
    alSourcePlay(slot.source);
  }
};

AudioSystem::AudioSystem(bool openDevice) {
  if (!openDevice) return;  // headless: silence is expected, nothing to say
  // OpenAL's own error log would repeat what the one line below says; a user's setting wins.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  auto device = std::make_unique<Device>();
  device->device.reset(alcOpenDevice(nullptr));
  if (!device->device) {
    SaySilentOnce("no audio device could be opened");
    return;
  }
  device->context.reset(alcCreateContext(device->device.get(), nullptr));
  if (!device->context || alcMakeContextCurrent(device->context.get()) != ALC_TRUE) {
    SaySilentOnce("the audio device refused a playback context");
    return;
  }
  // Handed over only once the context is current, so a failure above leaves silent() true.
  device_ = std::move(device);
}

// Defined here because destroying device_ needs the complete Device type.
AudioSystem::~AudioSystem() = default;

std::string AudioSystem::deviceName() const {
  if (!device_) return {};
  const ALCchar* name = alcGetString(device_->device.get(), ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

std::size_t AudioSystem::activeVoices() const {
  if (!device_) return 0;
  std::size_t n = 0;
  for (const auto& [serial, slot] : device_->voices) {
    if (!slot.source) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

void AudioSystem::Track(AudioSource& source) {
  if (!device_) return;  // silent: the sources keep their own playheads
  if (std::find(tracked_.begin(), tracked_.end(), &source) == tracked_.end()) tracked_.emplace_back(source);
  Sync();
}

void AudioSystem::FrameUpdate() {
  if (device_) Sync();
}

void AudioSystem::SceneUnloaded() {
  if (device_) Sync();  // the unloaded scene's sources read as gone: their voices stop now
}

void AudioSystem::Sync() {
  Device& d = *device_;
  // The current context is shared by the whole process, so another AudioSystem may have changed
  // it.
  alcMakeContextCurrent(d.context.get());
  const float master = AudioListener::volume();
  if (master != d.listenerGain) {
    alListenerf(AL_GAIN, master);
    d.listenerGain = master;
  }
  ++d.pass;
  for (const Ref<AudioSource>& ref : tracked_) {
    const AudioSource* source = ref.Get();
    // A source that is gone leaves its voices unmarked, and the next loop stops them.
    if (!source) continue;
    for (const AudioSource::Voice& v : source->voices()) d.SyncVoice(*source, v);
  }
  // In pass 7, a slot last seen in pass 6 is released. This precedes the buffer sweep so that
  // finished voices no longer hold the buffers to be deleted.
  for (auto it = d.voices.begin(); it != d.voices.end();) {
    if (it->second.seen == d.pass) {
      ++it;
      continue;
    }
    if (it->second.source) d.Release(it->second.source);
    it = d.voices.erase(it);
  }
  // Clips nobody holds any more give their sample memory back.
  for (auto it = d.buffers.begin(); it != d.buffers.end();) {
    if (!it->second.clip.expired()) {
      ++it;
      continue;
    }
    alDeleteBuffers(1, &it->second.name);
    it = d.buffers.erase(it);
  }
  // A source waiting for a delayed start stays tracked, so a later pass finds its voice.
  std::erase_if(tracked_, [](const Ref<AudioSource>& ref) {
    const AudioSource* s = ref.Get();
    return !s || (s->voices().empty() && !s->isScheduled());
  });
}

}  // namespace rk
