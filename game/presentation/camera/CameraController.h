#pragma once
// The chase camera. Each physics step it moves its rig toward a point beside and behind the
// player's kart and turns it to look down the track, rolling into the steering; while the player
// glides or after the finish it follows the kart itself. It owns the field of view (eased toward
// a default or a boosted target, plus a short bop on hits) and publishes the cameras the rest of
// the game projects through.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"
#include "game/presentation/camera/CameraObstacle.h"

namespace rk {
class SplinePath;
}

namespace game {

class Cart;
class PlayerCartController;

/// The chase camera's authored values, declared and described once: assets/camera.json's top
/// level is read straight into them (see CameraTuning), the controller holds them as its own
/// fields, and the inspector edits them there.
struct ChaseCameraTuning {
  float cameraLead = 12.0f;          ///< how far ahead of the player the view direction is read
  float verticalPositionStrength = 0.7f;  ///< share of the kart's lateral offset the rig follows
  float positionSmoothing = 8.0f;    ///< the roster scales it with the speed upgrade
  float rotationSmoothing = 6.0f;
  float tiltStrength = 2.0f;         ///< degrees of roll per unit of lateral error
  float tiltSmoothing = 4.0f;
  rk::Vec3 preGameOffset{0.0f};      ///< world axes
  rk::Vec3 glidingOffset{0.0f};
  rk::Vec3 glidingJumpOffset{0.0f};  ///< in the kart visuals' frame
  rk::Vec3 postGameOffset{0.0f};     ///< in the kart visuals' frame
  float flyingVerticalPositionStrength = 1.0f;
  float glidingPositionSmoothing = 4.0f;
  float glidingRotationSmoothing = 4.0f;
  rk::Curve FOVHit = rk::Curve::Constant(1.0f);  ///< field-of-view factor over a bop, at 0..1
  float hitDuration = 0.25f;
  int defaultFOV = 60;
  int speedFOV = 72;
  float fovSmoothing = 4.0f;
  /// Where the rig waits along the track when the scene has no player kart (tools, bare scenes).
  float startDistanceWithoutPlayer = 0.0f;
  /// How far the lens keeps from the boxes of the scenery (CameraObstacle): it slides round the
  /// finish banner, trees and signs instead of flying through them.
  float sceneryClearance = 0.0f;

  void Visit(rk::FieldVisitor& v) {
    constexpr rk::FieldRange kRate{0.0f, 1000.0f};      // follow rates per second
    constexpr rk::FieldRange kReach{-1000.0f, 1000.0f};  // offsets in world units
    v.Field("defaultFOV", defaultFOV, {1.0f, 179.0f});
    v.Field("speedFOV", speedFOV, {1.0f, 179.0f});
    v.Field("fovSmoothing", fovSmoothing, kRate);
    v.Field("hitDuration", hitDuration, {0.0f, 10.0f});
    v.Field("FOVHit", FOVHit, {0.1f, 3.0f});
    v.Field("cameraLead", cameraLead, {0.0f, 1000.0f});
    v.Field("verticalPositionStrength", verticalPositionStrength, {0.0f, 2.0f});
    v.Field("positionSmoothing", positionSmoothing, kRate);
    v.Field("rotationSmoothing", rotationSmoothing, kRate);
    v.Field("tiltStrength", tiltStrength, {-90.0f, 90.0f});
    v.Field("tiltSmoothing", tiltSmoothing, kRate);
    v.Field("preGameOffset", preGameOffset, kReach);
    v.Field("glidingOffset", glidingOffset, kReach);
    v.Field("glidingJumpOffset", glidingJumpOffset, kReach);
    v.Field("postGameOffset", postGameOffset, kReach);
    v.Field("flyingVerticalPositionStrength", flyingVerticalPositionStrength, {0.0f, 10.0f});
    v.Field("glidingPositionSmoothing", glidingPositionSmoothing, kRate);
    v.Field("glidingRotationSmoothing", glidingRotationSmoothing, kRate);
    v.Field("startDistanceWithoutPlayer", startDistanceWithoutPlayer, {0.0f, 10000.0f});
    v.Field("sceneryClearance", sceneryClearance, {0.0f, 10.0f});
  }
};

class CameraController : public rk::Component, public SceneSingleton<CameraController>, public ChaseCameraTuning {
  RK_COMPONENT(CameraController)
 public:
  // The main camera and the input camera are the game's (GameContext::camera, inputCamera).

  rk::Ref<rk::Camera> sInputCamera;  ///< source of inputCamera; the camera on this object when empty
  rk::Ref<Cart> target;              ///< the player's kart body, from pre-game on
  rk::Ref<rk::GameObject> rig;       ///< what moves and turns; this object when empty
  bool isFlying = false;
  bool playerFinished = false;
  int targetFOV = 60;

  void SetPlayerDead(bool dead);
  /// Road follow rate = the rate as authored (read at the first call) times `factor`: the
  /// roster's Speed scaling, which gives the same rate however often it is applied.
  void ScalePositionSmoothing(float factor);
  void SpeedFOV(bool speedActive) { targetFOV = speedActive ? speedFOV : defaultFOV; }
  void Glide() { currentGlidingPositionSmoothing = positionSmoothing; }
  void ToggleGliding(bool active);
  /// The field-of-view bop; the caller runs it on its own component:
  /// `owner.StartRoutine(GameContext::Of(owner).cameraController->CameraBop())`.
  [[nodiscard]] rk::Routine CameraBop();

  /// Follows another track than the level's (test tracks, tools); call before the first frame.
  void SetTrackSpline(rk::SplinePath* spline);

  [[nodiscard]] bool isPlayerDead() const { return isPlayerDead_; }
  [[nodiscard]] float currentTilt() const { return currentTilt_; }
  [[nodiscard]] const rk::Vec3& activeCameraOffset() const { return activeCameraOffset_; }
  [[nodiscard]] PlayerCartController* player() const;

  /// Written by the kart body whenever the player's glider opens or closes.
  float currentGlidingPositionSmoothing = 0.0f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Visit(rk::FieldVisitor& v) override {
    v("sInputCamera", sInputCamera, "target", target, "rig", rig, "playerCartController_", playerCartController_,
      "trackSpline_", trackSpline_, "obstacles_", obstacles_);
    ChaseCameraTuning::Visit(v);
    v.State("isFlying", isFlying);
    v.State("playerFinished", playerFinished);
    v.State("targetFOV", targetFOV, {1.0f, 179.0f});
  }

 private:
  void OnPreGame();
  /// Moves the rig so the lens is clear of every obstacle by the scenery clearance.
  void KeepOutOfScenery(rk::Transform& rig);
  [[nodiscard]] rk::Transform& Rig() const;

  rk::Ref<rk::SplinePath> trackSpline_;
  rk::Ref<PlayerCartController> playerCartController_;
  bool isPlayerDead_ = false;
  float currentTilt_ = 0.0f;
  rk::Vec3 activeCameraOffset_{0.0f};
  float currentRotationSmoothing_ = 0.0f;
  float authoredPositionSmoothing_ = -1.0f;  ///< negative until the first scaling reads it
  std::vector<rk::Ref<CameraObstacle>> obstacles_;  ///< the scene's scenery, found before the first frame
  SceneryIndex scenery_;  ///< which of obstacles_ stand near the lens
};

}  // namespace game
