#pragma once
/// The master listener: one volume applied on top of every source (the game's sound setting).

namespace rk {

class AudioListener {
 public:
  /// 0 mutes everything, 1 plays sources at their own volume; clamped to 0..1.
  static void SetVolume(float volume);
  [[nodiscard]] static float volume();
};

}  // namespace rk
