#pragma once
// The engine services of a headless game run, added in the order the game adds them (their
// frame hooks run in that order). The assets must be loaded and rk::AssetDir() set.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"

namespace bench {

inline void AddHeadlessServices(rk::Engine& engine) {
  engine.SetPresenting(false);  // as the headless loop has it: nothing is ever drawn
  engine.AddSystem<rk::PhysicsWorld>();
  rk::LoadPhysicsSettings(engine, rk::AssetDir() / "physics.json");
  (void)engine.System<rk::Renderer>();
  engine.AddSystem<rk::TweenSystem>();
  engine.AddSystem<rk::EventSystem>();
  engine.AddSystem<rk::UiRenderer>();
  engine.AddSystem<rk::AudioSystem>(false);
}

}  // namespace bench
