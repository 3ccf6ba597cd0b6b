#pragma once
// The chase camera: the karts drive its field-of-view targets, its glide smoothing and its
// dead-player freeze, and input reads the camera that converts pointer positions.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"

namespace game {

class CameraController : public rk::Component, public SceneSingleton<CameraController> {
  RK_COMPONENT(CameraController)
 public:
  /// The main camera: every world-to-screen projection of the game uses it.
  static inline rk::Ref<rk::Camera> camera;
  /// The camera that turns pointer positions into world offsets.
  static inline rk::Ref<rk::Camera> inputCamera;

  /// Where the camera waits until it follows the player: `gridDistance` down the track from its
  /// start, `behind` and `height` back from and above that point, looking `lookAhead` further on.
  struct StartView {
    float gridDistance = 0.0f;
    float behind = 0.0f;
    float height = 0.0f;
    float lookAhead = 0.0f;
  };
  StartView startView;  ///< from assets/camera.json
  float defaultFOV = 60.0f;
  float speedFOV = 72.0f;
  float targetFOV = 60.0f;
  float positionSmoothing = 8.0f;
  float currentGlidingPositionSmoothing = 8.0f;
  bool playerDead = false;
  bool playerFinished = false;  ///< the player's finish glide has begun

  void SetPlayerDead(bool dead) { playerDead = dead; }

  void Awake() override;
  /// Until the chase camera follows the player, it frames the start of the track.
  void Start() override;

};

}  // namespace game
