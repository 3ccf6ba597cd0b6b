#pragma once
/// Key-framed curve with tangents (cubic Hermite between keys) and wrap modes outside its keys.
#include <vector>

namespace rk {

class DataNode;

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   ///< slope arriving at the key
  float outTangent = 0.0f;  ///< slope leaving the key
};

enum class WrapMode {
  Clamp,     ///< hold the first / last value
  Loop,      ///< repeat the keyed span
  PingPong,  ///< repeat it forwards, then backwards
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }
  /// A straight line from (t0, v0) to (t1, v1).
  [[nodiscard]] static Curve Linear(float t0, float v0, float t1, float v1);
  [[nodiscard]] static Curve Constant(float value);
  /// JSON: {"keys": [[time, value, inTangent, outTangent], ...] or [{"time":..,"value":..,"in":..,"out":..}],
  ///        "preWrap": "clamp"|"loop"|"pingpong", "postWrap": ...}, or a bare number for a constant.
  /// Keys may give only [time, value]; tangents then default to a smooth (Catmull-Rom) slope.
  [[nodiscard]] static Curve FromData(const DataNode& node);

  [[nodiscard]] float Evaluate(float time) const;
  [[nodiscard]] const std::vector<Keyframe>& keys() const { return keys_; }
  void AddKey(const Keyframe& k);
  [[nodiscard]] float duration() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }

  WrapMode preWrap = WrapMode::Clamp;
  WrapMode postWrap = WrapMode::Clamp;

 private:
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace rk
