#pragma once
/// Haptic feedback. The game asks for a kind of feedback; each kind has an authored pattern of
/// pulses (assets/haptics.json) that the installed backend plays on the device: the desktop's
/// rumbles every connected game controller, the browser's calls navigator.vibrate. Without a
/// backend (headless runs, tests) requests are only counted and announced.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/NonCopyable.h"

namespace rk {

class DataNode;

enum class HapticKind { LightImpact, MediumImpact, HeavyImpact, Selection };

/// The name of a kind in haptics.json: "light", "medium", "heavy", "selection".
[[nodiscard]] const char* HapticKindName(HapticKind kind);

/// One buzz of a pattern and the pause after it.
struct HapticPulse {
  int milliseconds = 0;  ///< how long the motor runs
  float strength = 0.0f;  ///< 0..1
  int pauseMilliseconds = 0;  ///< quiet before the next pulse

  friend bool operator==(const HapticPulse&, const HapticPulse&) = default;
};

struct HapticPattern {
  std::vector<HapticPulse> pulses;

  /// A list of {"ms", "strength", "pauseMs" (optional)}; throws rk::DataError naming the field.
  [[nodiscard]] static HapticPattern FromData(const DataNode& node);
  /// Start to the end of the last pulse.
  [[nodiscard]] int totalMilliseconds() const;
  /// navigator.vibrate's form: on, off, on, ... in milliseconds (the last pause left out).
  [[nodiscard]] std::vector<int> VibrateSequence() const;

  friend bool operator==(const HapticPattern&, const HapticPattern&) = default;
};

/// The authored pattern of every kind.
struct HapticPatterns {
  std::array<HapticPattern, 4> byKind;

  /// The object {"light": [...], "medium": [...], "heavy": [...], "selection": [...]}.
  [[nodiscard]] static HapticPatterns FromData(const DataNode& node);
  [[nodiscard]] const HapticPattern& operator[](HapticKind kind) const {
    return byKind[static_cast<std::size_t>(kind)];
  }
};

/// Where patterns are felt: a device's motor.
class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  /// Starts `pattern` now, replacing whatever is still playing.
  virtual void Play(const HapticPattern& pattern) = 0;
  /// Called once a frame, for backends that time their pulses themselves.
  virtual void Update() {}
};

class Haptics : NonCopyable {
 public:
  Haptics();
  ~Haptics();

  /// Counts and announces the request and hands the kind's pattern to the backend.
  void Play(HapticKind kind);
  [[nodiscard]] int Count(HapticKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  CallbackList<HapticKind> OnPlayed;

  void SetPatterns(HapticPatterns patterns) { patterns_ = std::move(patterns); }
  [[nodiscard]] const HapticPatterns& patterns() const { return patterns_; }
  /// Installs the device backend (none: nothing is felt). Returns the previous one.
  std::unique_ptr<HapticsBackend> SetBackend(std::unique_ptr<HapticsBackend> backend);
  [[nodiscard]] HapticsBackend* backend() const { return backend_.get(); }

 private:
  std::array<int, 4> counts_{};
  HapticPatterns patterns_;
  std::unique_ptr<HapticsBackend> backend_;
};

/// Times the pulses of the pattern being played, for motors that are told one pulse at a time
/// (a game controller's rumble). Pure timing: the caller turns due pulses into device calls.
class HapticPulseClock {
 public:
  /// Starts `pattern` at `now` seconds, dropping the rest of the previous one.
  void Start(const HapticPattern& pattern, double now);
  /// The pulses whose start has come by `now`, each handed out once, in order.
  [[nodiscard]] std::vector<HapticPulse> Due(double now);
  [[nodiscard]] bool idle() const { return next_ >= pattern_.pulses.size(); }

 private:
  HapticPattern pattern_;
  double startedAt_ = 0.0;
  std::size_t next_ = 0;
};

}  // namespace rk
