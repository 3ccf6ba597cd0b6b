#pragma once
// One game: what outlives the reload of the race scene (the game state, the level and the coins,
// the lists the managers announce on) and the live managers of the current scene. Each engine
// that runs a game holds one, so two games can run side by side in one process; components reach
// it through their own object's engine.
#include <memory>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace rk {
class Camera;
}

namespace game {

enum class EGameState;
class GameState;
class CartManager;
class LevelController;
class RacingUtilityController;
class UserInterfaceController;
class CameraController;
class AudioManager;
class ABTestManager;
class UnlockObjectPopup;
class UserProgression;
struct GameAssets;

class GameContext final : public rk::EngineSystem {
 public:
  /// Made on first use (GameContext::Of) and kept by the engine as one of its services.
  explicit GameContext(rk::Engine& engine);
  ~GameContext() override;
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  /// The game run by `engine`, made on first use.
  [[nodiscard]] static GameContext& Of(rk::Engine& engine) {
    if (rk::EngineSystem* g = engine.game()) return *static_cast<GameContext*>(g);
    return engine.AddSystem<GameContext>(engine);
  }
  /// The game `component` belongs to.
  [[nodiscard]] static GameContext& Of(const rk::Component& component) { return Of(component.gameObject().engine()); }

  rk::Engine& engine;

  // The game state that outlives the race scene.
  EGameState currentGameState;
  rk::CallbackList<EGameState> OnGameStateChanged;
  rk::CallbackList<> OnPreGame;
  rk::CallbackList<> OnInGame;
  rk::CallbackList<> OnGameEnd;
  rk::CallbackList<> OnPostGame;
  rk::CallbackList<> OnGameStart;
  int level = 0;
  /// The balance, exact to a hundredth far beyond any real one (kept and saved as a double).
  double coins = 0.0;
  /// Raised once per knocked-out opponent, after CartManager::playerKills has grown.
  rk::CallbackList<> OnOpponentKill;
  /// Index, in the active level set, of the level being played.
  int activeLevelIndex = 0;
  /// The main camera: every world-to-screen projection of the game uses it.
  rk::Ref<rk::Camera> camera;
  /// The camera that turns pointer positions into world offsets.
  rk::Ref<rk::Camera> inputCamera;
  /// The notice that progress cannot be saved has been shown in this run.
  bool saveNoticeTold = false;

  /// This game's upgrade stages: a copy of the authored table, made on first use once the game
  /// data is loaded, so each game buys its own.
  [[nodiscard]] const std::shared_ptr<UserProgression>& Progression();
  /// The authored data this game plays with: the loaded game data unless told otherwise.
  [[nodiscard]] const GameAssets& assets() const;

  // The managers of the current scene, each set at its creation when no live one exists.
  rk::Ref<GameState> gameState;
  rk::Ref<CartManager> cartManager;
  rk::Ref<LevelController> levelController;
  rk::Ref<RacingUtilityController> racingUtilityController;
  rk::Ref<UserInterfaceController> userInterfaceController;
  rk::Ref<CameraController> cameraController;
  rk::Ref<AudioManager> audioManager;
  rk::Ref<UnlockObjectPopup> unlockObjectPopup;
  /// The cohort manager: survives scene loads.
  rk::Ref<ABTestManager> abTestManager;
  /// The cohort manager; when there is none, asks for the "Preload" scene and gives null.
  [[nodiscard]] ABTestManager* CohortManager();

 private:
  std::shared_ptr<UserProgression> userProgression_;
};

}  // namespace game
