/*
 * Turns a requested kind of haptic feedback into pulses on a device. Patterns are read from data
 * into one slot per kind; Haptics::Play counts the request, raises OnPlayed and then passes that
 * slot's pattern to the backend, if one is set. A backend can take the whole pattern at once, as
 * the browser does through VibrateSequence, or let HapticPulseClock tell it which pulses have come
 * due.
 */
#include "engine/sdk/Haptics.h"

#include "engine/core/Data.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace rk {

namespace {

// Indexed by HapticKind and by the slots of byKind, so the order must match the enum; a swap would
// load one kind's pattern into another's slot.
constexpr const char* kKindNames[] = {"light", "medium", "heavy", "selection"};

#ifdef __EMSCRIPTEN__
// navigator.vibrate(pattern) where the browser has it; elsewhere (desktop browsers, Node) nothing.
EM_JS(void, rk_web_vibrate, (const int* steps, int count), {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
  var pattern = [];
  for (var i = 0; i < count; ++i) pattern.push(HEAP32[(steps >> 2) + i]);
  try {
    navigator.vibrate(pattern);
  } catch (e) {
  }
});

/// The browser's vibration motor; it has no strength, so a pattern is felt by its timing alone.
class BrowserVibration : public HapticsBackend {
 public:
  void Play(const HapticPattern& pattern) override {
    const std::vector<int> steps = pattern.VibrateSequence();
    if (!steps.empty()) rk_web_vibrate(steps.data(), static_cast<int>(steps.size()));
  }
};
#endif

}  // namespace

const char* HapticKindName(HapticKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

HapticPattern HapticPattern::FromData(const DataNode& node) {
  HapticPattern p;
  for (const DataNode& pulse : node.Array("", 1)) {
    HapticPulse h;
    h.milliseconds = pulse.Int("ms", 1, 5000);
    h.strength = pulse.Float("strength", 0.0f, 1.0f);
    if (pulse.Has("pauseMs")) h.pauseMilliseconds = pulse.Int("pauseMs", 0, 5000);
    p.pulses.push_back(h);
  }
  if (p.pulses.size() > 16) node.Fail("at most 16 pulses");
  return p;
}

int HapticPattern::totalMilliseconds() const {
  int total = 0;
  for (std::size_t i = 0; i < pulses.size(); ++i)
    total += pulses[i].milliseconds + (i + 1 < pulses.size() ? pulses[i].pauseMilliseconds : 0);
  return total;
}

// A pulse of strength 0 is a rest, and its time joins the pause before it. Pulses of 20 ms with a
// 30 ms pause, a 40 ms rest with a 10 ms pause, then 50 ms give 20, 80, 50. Rests at the start are
// dropped, since the sequence must begin with a buzz.
std::vector<int> HapticPattern::VibrateSequence() const {
  std::vector<int> steps;  // pairs of on, off
  for (const HapticPulse& p : pulses) {
    if (p.strength > 0.0f) {
      steps.push_back(p.milliseconds);
      steps.push_back(p.pauseMilliseconds);
    } else if (!steps.empty()) {
      steps.back() += p.milliseconds + p.pauseMilliseconds;  // a rest lengthens the pause before it
    }
  }
  if (!steps.empty()) steps.pop_back();  // nothing to wait for after the last buzz
  return steps;
}

HapticPatterns HapticPatterns::FromData(const DataNode& node) {
  HapticPatterns all;
  for (std::size_t i = 0; i < all.byKind.size(); ++i) all.byKind[i] = HapticPattern::FromData(node.Child(kKindNames[i]));
  return all;
}

Haptics::Haptics() {
#ifdef __EMSCRIPTEN__
  backend_ = std::make_unique<BrowserVibration>();
#endif
}

Haptics::~Haptics() = default;

void Haptics::Play(HapticKind kind) {
  ++counts_[static_cast<std::size_t>(kind)];
  OnPlayed.Raise(kind);
  if (backend_) backend_->Play(patterns_[kind]);
}

std::unique_ptr<HapticsBackend> Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
  std::swap(backend, backend_);
  return backend;
}

void HapticPulseClock::Start(const HapticPattern& pattern, double now) {
  pattern_ = pattern;
  startedAt_ = now;
  next_ = 0;
}

// Start times are summed afresh from startedAt_ on each call, so late calls add no drift. After a
// 20 ms pulse with a 30 ms pause, the second pulse is due 0.05 s after Start; a first call later
// than that returns both.
std::vector<HapticPulse> HapticPulseClock::Due(double now) {
  std::vector<HapticPulse> due;
  double at = startedAt_;
  for (std::size_t i = 0; i < pattern_.pulses.size(); ++i) {
    if (i >= next_) {
      if (now < at) break;
      due.push_back(pattern_.pulses[i]);
      next_ = i + 1;
    }
    at += (pattern_.pulses[i].milliseconds + pattern_.pulses[i].pauseMilliseconds) / 1000.0;
  }
  return due;
}

}  // namespace rk
