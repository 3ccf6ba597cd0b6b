#pragma once
/// Haptic feedback entry point. Desktop builds have no vibration motor: requests are counted
/// and announced so tools and tests can see them.
#include <array>

#include "engine/core/CallbackList.h"

namespace rk {

enum class HapticKind { LightImpact, MediumImpact, HeavyImpact, Selection };

class Haptics {
 public:
  void Play(HapticKind kind) {
    ++counts_[static_cast<std::size_t>(kind)];
    OnPlayed.Raise(kind);
  }
  [[nodiscard]] int Count(HapticKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  CallbackList<HapticKind> OnPlayed;

 private:
  std::array<int, 4> counts_{};
};

}  // namespace rk
