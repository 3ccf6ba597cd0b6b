#pragma once
// One level of a level set: the templates cloned for a race on it and its look.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Gradient.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace game {

/// A template made the first time it is asked for: a race clones one level of many, so only the
/// levels raced are ever built. Every copy shares the one template (level managers are copied
/// for each race), and a template given outright is simply held.
class SharedTemplate {
 public:
  SharedTemplate() = default;
  explicit SharedTemplate(std::function<rk::GameObject&()> make) : state_(std::make_shared<State>()) {
    state_->make = std::move(make);
  }
  SharedTemplate(rk::GameObject& made) : given_(made) {}
  /// The template, made now if it has not been yet; null when there is none.
  [[nodiscard]] rk::GameObject* Get() const {
    if (!state_) return given_.Get();
    if (state_->make) {
      const std::function<rk::GameObject&()> make = std::move(state_->make);
      state_->make = nullptr;
      state_->made = make();
    }
    return state_->made.Get();
  }
  rk::GameObject& operator*() const { return *Get(); }
  rk::GameObject* operator->() const { return Get(); }
  /// Whether it has been made (or was given): asking makes nothing.
  [[nodiscard]] bool made() const { return state_ ? !state_->make && state_->made : static_cast<bool>(given_); }

 private:
  struct State {
    std::function<rk::GameObject&()> make;
    rk::Ref<rk::GameObject> made;
  };
  rk::Ref<rk::GameObject> given_;  ///< a template given outright
  std::shared_ptr<State> state_;   ///< one to make, shared by every copy
};

struct PlayableLevel {
  SharedTemplate level;       ///< template whose root carries a Level (scenery and track)
  SharedTemplate finish;      ///< template of the finish visuals at the end of the track
  SharedTemplate finishLane;  ///< template whose root carries a LandingLane
  bool supportsGliding = true;         ///< the track may carry jump pads
  bool useSkybox = true;               ///< otherwise the camera clears to clearColor
  rk::MaterialPtr skyboxDay;           ///< a sky material (rk::Shading::Sky)
  rk::MaterialPtr skyboxNight;
  rk::Color clearColor{0.36f, 0.55f, 0.80f, 1.0f};
  bool fogEnabled = true;

  rk::Gradient fogColor = rk::Gradient::TwoColor({0.85f, 0.90f, 0.96f, 1.0f}, {0.20f, 0.18f, 0.35f, 1.0f});  ///< day (0) to night (1), from the level's fogColorDay/Night
  float fogStartDistance = 60.0f;
  float fogEndDistance = 320.0f;
  std::string name;  ///< the level's data name ("meadow"), for logs and tests
};

}  // namespace game
