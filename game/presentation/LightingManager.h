#pragma once
// Sets up the race's sky, fog and sun from the level's look: night on every level number that
// leaves 1 when divided by 3, day otherwise.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Gradient.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace rk {
class Light;
}

namespace game {

struct LevelManager;

class LightingManager : public rk::Component {
  RK_COMPONENT(LightingManager)
 public:
  std::shared_ptr<LevelManager> levelManager;
  rk::Ref<rk::Light> directionalLight;
  rk::Gradient directionalColor;  ///< sun colour from day (0) to night (1)
  rk::Gradient fogColor;          ///< fog colour from day (0) to night (1), copied from the level
  rk::MaterialPtr skyboxDay;
  rk::MaterialPtr skyboxNight;
  bool useSkybox = true;

  /// Applies the lighting for a time of day: 0 is day, 1 is night.
  void UpdateLighting(float timePercent);

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override { v("directionalLight", directionalLight); }
};

}  // namespace game
