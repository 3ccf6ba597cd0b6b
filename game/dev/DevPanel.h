#pragma once
// The developer inspector (desktop, --inspector or --dev): the scene tree, the selected object's
// components with the fields each describes in its Visit, editable while the race runs, a
// frame-time graph, and the tuning files under assets/ read again when saved.
#include <array>
#include <filesystem>

#include "engine/core/Object.h"
#include "game/dev/TuningWatcher.h"

namespace rk {
class Engine;
class GameObject;
}  // namespace rk

namespace game::dev {

class DevPanel {
 public:
  DevPanel(rk::Engine& engine, const std::filesystem::path& assetDir);

  /// Builds the panels for this frame (Dear ImGui calls; the window draws them).
  void Draw();

  [[nodiscard]] TuningWatcher& tuning() { return tuning_; }

 private:
  void SceneTree();
  void ObjectNode(rk::GameObject& object);
  void Components();
  void FrameTimes();
  void TuningFiles();

  rk::Engine& engine_;
  TuningWatcher tuning_;
  rk::Ref<rk::GameObject> selected_;
  bool pickedPlayer_ = false;  ///< the player's kart is selected once, when the first race has one
  std::array<float, 240> frameMs_{};
  std::size_t frameNext_ = 0;
};

}  // namespace game::dev
