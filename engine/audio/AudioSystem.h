#pragma once
/// The sound device: plays every AudioSource's voices through OpenAL, or runs silent without one.
///
///   engine.AddSystem<rk::AudioSystem>(!headless);
///
/// Without a device (a headless run, or no sound hardware) the game runs silent and says so once
/// on standard error; sources still keep their playheads, so game logic cannot tell the difference.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Engine.h"
#include "engine/core/NonCopyable.h"
#include "engine/core/Object.h"

namespace rk {

class AudioSource;

class AudioSystem : public EngineSystem, NonCopyable {
 public:
  /// openDevice false never touches the sound hardware (headless runs, tests).
  explicit AudioSystem(bool openDevice = true);
  ~AudioSystem() override;

  [[nodiscard]] bool silent() const { return device_ == nullptr; }
  /// The opened device's name; empty when silent.
  [[nodiscard]] std::string deviceName() const;
  /// Device voices sounding now; always 0 when silent.
  [[nodiscard]] std::size_t activeVoices() const;

  /// Called by a source whose voices changed, so the change is heard at once instead of next frame.
  void Track(AudioSource& source);
  /// Raised by every play a source starts (Play, PlayDelayed, PlayOneShot), device or not: tools
  /// and tests see what was played.
  CallbackList<const AudioSource&> OnPlay;

  void FrameUpdate() override;
  void SceneUnloaded() override;

 private:
  void Sync();

  struct Device;
  std::unique_ptr<Device> device_;
  std::vector<Ref<AudioSource>> tracked_;  ///< sources with voices or a pending start
};

}  // namespace rk
