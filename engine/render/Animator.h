#pragma once
/// Named float parameters that drive child transforms through simple linear bindings
/// (a driver leaning into the steering, a wheel turning with speed).
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/core/Object.h"

namespace rk {

class GameObject;

class Animator : public Component {
  RK_COMPONENT(Animator)
 public:
  enum class Channel {
    LocalRotation,  ///< rest rotation, then Euler(perUnit * value) degrees on top
    LocalPosition,  ///< rest position + perUnit * value
    LocalScale,     ///< rest scale + perUnit * value
  };
  struct Binding {
    std::string parameter;
    std::string target;      ///< child path from this object ("a/b"); empty: this object
    Channel channel = Channel::LocalRotation;
    Vec3 perUnit{0.0f};      ///< change per unit of the parameter
    float minValue = -1.0f;  ///< the parameter is clamped to this range first
    float maxValue = 1.0f;
    float smoothing = 0.0f;  ///< follow rate per second; 0: follows at once
  };

  std::vector<Binding> bindings;

  Animator() = default;
  Animator(const Animator& other);

  void SetFloat(const std::string& name, float value) { params_[name] = value; }
  /// 0 for a parameter never set.
  [[nodiscard]] float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  [[nodiscard]] bool GetBool(const std::string& name) const { return GetFloat(name) != 0.0f; }
  [[nodiscard]] bool HasParameter(const std::string& name) const { return params_.contains(name); }

  /// Applies the bindings for `seconds` of smoothing; LateUpdate does this every frame.
  void Apply(float seconds);
  void LateUpdate() override;
  void Visit(FieldVisitor& v) override {
    for (Runtime& r : runtime_) v(r.target);
  }

 private:
  struct Runtime {
    Ref<GameObject> target;
    Vec3 restPosition{0.0f};
    Quat restRotation{1, 0, 0, 0};
    Vec3 restScale{1.0f};
    float value = 0.0f;     ///< the smoothed parameter
    bool hasRest = false;
  };
  std::map<std::string, float> params_;
  std::vector<Runtime> runtime_;  ///< one per binding, made on first use
};

}  // namespace rk
