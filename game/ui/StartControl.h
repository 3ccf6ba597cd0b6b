#pragma once
// The control that starts the race from the grid: one button on its own canvas that calls
// GameState::StartGame when clicked or tapped and goes away once the race is under way.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/core/SceneSingleton.h"

namespace rk {
class Button;
class DataNode;
}  // namespace rk

namespace game {

/// How the start control looks and where it sits, from assets/ui/start.json.
struct StartControlLayout {
  std::string label = "TAP TO START";
  rk::Vec2 anchor{0.5f, 0.3f};  ///< the button's centre, as a fraction of the screen
  rk::Vec2 size{640.0f, 200.0f};  ///< canvas units on the 1080 x 1920 reference screen
  rk::Color buttonColor{1.0f};
  rk::Color labelColor{0.0f, 0.0f, 0.0f, 1.0f};
  float fontSize = 84.0f;
  int sortingOrder = 10;

  /// Reads the layout; throws rk::DataError naming the file and field.
  [[nodiscard]] static StartControlLayout FromData(const rk::DataNode& node);
};

class StartControl : public rk::Component, public SceneSingleton<StartControl> {
  RK_COMPONENT(StartControl)
 public:
  StartControlLayout layout;
  rk::Ref<rk::Button> button;  ///< made at creation

  /// The button's centre in screen pixels (origin bottom-left), as laid out now.
  [[nodiscard]] rk::Vec2 ScreenCentre() const;
  /// Shown and clickable: the race has not started yet.
  [[nodiscard]] bool Showing() const;

  void Awake() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v(button); }

 private:
  void Pressed();
};

}  // namespace game
