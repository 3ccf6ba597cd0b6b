#pragma once
// One level of a level set: the templates cloned for a race on it and its look.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Gradient.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace game {

struct PlayableLevel {
  rk::Ref<rk::GameObject> level;       ///< template whose root carries a Level (scenery and track)
  rk::Ref<rk::GameObject> finish;      ///< template of the finish visuals at the end of the track
  rk::Ref<rk::GameObject> finishLane;  ///< template whose root carries a LandingLane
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
