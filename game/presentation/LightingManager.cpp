/*
 * Applies the active level's look whenever the pre-game event fires. Awake only registers the
 * callback, which looks up the lighting manager at that moment and passes it 1 or 0 from the level
 * number. UpdateLighting picks the look by a separate value, the active level index, and changes
 * nothing without a level manager or with an index out of range.
 */
#include "game/presentation/LightingManager.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/presentation/camera/CameraController.h"
#include "game/core/GameContext.h"

namespace game {

void LightingManager::Awake() {
  GameContext::Of(*this).OnPreGame.Add(*this, [this] {
    if (LightingManager* lighting = gameObject().engine().FindObjectOfType<LightingManager>())
      lighting->UpdateLighting(GameContext::Of(*this).level % 3 == 1 ? 1.0f : 0.0f);
  });
}

void LightingManager::UpdateLighting(float timePercent) {
  if (!levelManager) return;
  const auto& levels = levelManager->activeLevelSet.levels;
  const int index = GameContext::Of(*this).activeLevelIndex;
  if (index < 0 || index >= static_cast<int>(levels.size())) return;
  const PlayableLevel& level = levels[static_cast<std::size_t>(index)];

  skyboxDay = level.skyboxDay;
  skyboxNight = level.skyboxNight;
  useSkybox = level.useSkybox;
  fogColor = level.fogColor;

  rk::Renderer* renderer = gameObject().engine().GetSystem<rk::Renderer>();
  rk::RenderSettings* settings = renderer ? &renderer->settings() : nullptr;
  if (settings) {
    settings->fog = level.fogEnabled;
    settings->fogStartDistance = level.fogStartDistance;
    settings->fogEndDistance = level.fogEndDistance;
  }
  if (useSkybox) {
    // Only an exact 0 takes the day sky; a value of 0.25 already shows the night one, while the
    // colours below blend.
    if (settings) settings->skybox = timePercent == 0.0f ? skyboxDay : skyboxNight;
  } else if (rk::Camera* cam = GameContext::Of(*this).camera.Get()) {
    cam->clearFlags = rk::Camera::ClearFlags::SolidColor;
    cam->backgroundColor = level.clearColor;
  }
  if (settings) settings->fogColor = fogColor.Evaluate(timePercent);
  if (rk::Light* sun = directionalLight.Get()) {
    sun->color = directionalColor.Evaluate(timePercent);
    // Times 0 and 1 give pitches of 50 and 410 degrees, the same direction, so day and night
    // differ in sun colour alone.
    sun->transform().SetLocalRotation(rk::Euler(timePercent * 360.0f + 50.0f, -30.0f, 0.0f));
  }
}

}  // namespace game
