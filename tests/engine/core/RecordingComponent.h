/*
 * Turns engine callbacks into text: each hook of a Recorder appends its label and the hook's name
 * to one list that tests read and clear.
 */
#pragma once
// A component that logs every hook it receives, for checking the engine's ordering contracts.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace rk::test {

// Being inline with a local static, it gives every source file in the program the same list,
// created on first use.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class Recorder : public Component {
  RK_COMPONENT(Recorder)
 public:
  // In the initialiser the argument to std::move is the parameter, not the member of the same
  // name.
  explicit Recorder(std::string label = "r") : label(std::move(label)) {}
  std::string label;
  void Awake() override { Log().push_back(label + ".Awake"); }
  void OnEnable() override { Log().push_back(label + ".OnEnable"); }
  void Start() override { Log().push_back(label + ".Start"); }
  void FixedUpdate() override { Log().push_back(label + ".FixedUpdate"); }
  void Update() override { Log().push_back(label + ".Update"); }
  void LateUpdate() override { Log().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Log().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Log().push_back(label + ".OnDestroy"); }
};

}  // namespace rk::test
