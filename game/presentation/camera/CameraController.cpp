/*
 * Drives the chase camera's rig and lens from the player's kart and the track spline. Awake
 * publishes the cameras and hooks the game phases, the pre-game handler binds the player, and
 * Start gathers the scenery and sets the rig on the track. From then on each physics step picks a
 * desired point, eases position and rotation toward it, pushes the lens out of scenery and eases
 * the field of view. The phase handlers and gliding calls mostly just change offsets and flags
 * that the next step reads.
 */
#include "game/presentation/camera/CameraController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/presentation/camera/CameraObstacle.h"
#include "game/presentation/SpeedParticleController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

/// Normalised linear blend of two rotations along the shorter way, factor clamped.
rk::Quat Nlerp(const rk::Quat& a, rk::Quat b, float t) {
  t = rk::Clamp01(t);
  // A quaternion and its negative are the same rotation. Without the flip the blend could take the
  // long way round, and halfway between a and -a it would sum to zero, which cannot be normalised.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

}  // namespace

void CameraController::Awake() {
  ClaimInstance(GameContext::Of(*this).cameraController);
  rk::Camera* cam = gameObject().GetComponent<rk::Camera>();
  GameContext::Of(*this).camera = cam;
  GameContext::Of(*this).inputCamera = sInputCamera ? sInputCamera.Get() : cam;
  if (cam) cam->fieldOfView = static_cast<float>(defaultFOV);
  GameContext::Of(*this).OnPreGame.Add(*this, [this] { OnPreGame(); });
  // Only the offset changes here; FixedUpdate eases the rig to it, so a phase change glides
  // instead of cutting.
  GameContext::Of(*this).OnInGame.Add(*this, [this] { activeCameraOffset_ = rk::Vec3(0.0f); });
  GameContext::Of(*this).OnGameEnd.Add(*this, [this] { activeCameraOffset_ = postGameOffset; });
}

// Without a player, target becomes null and FixedUpdate leaves the rig where it stands.
void CameraController::OnPreGame() {
  PlayerCartController* player = gameObject().engine().FindObjectOfType<PlayerCartController>();
  playerCartController_ = player;
  target = player ? player->cart.Get() : nullptr;
  if (SpeedParticleController* lines = gameObject().GetComponentInChildren<SpeedParticleController>(true))
    lines->cart = target;
  activeCameraOffset_ = preGameOffset;
}

PlayerCartController* CameraController::player() const { return playerCartController_.Get(); }

rk::Transform& CameraController::Rig() const { return rig ? rig->transform() : transform(); }

void CameraController::SetTrackSpline(rk::SplinePath* spline) { trackSpline_ = spline; }

void CameraController::Start() {
  // The scenery is cloned with the level and the finish while the scene is created; nothing
  // adds props later.
  obstacles_.clear();
  for (CameraObstacle* o : gameObject().engine().FindObjectsOfType<CameraObstacle>()) obstacles_.emplace_back(o);
  // A track given through SetTrackSpline beforehand wins over the level's.
  if (!trackSpline_)
    if (const LevelController* level = GameContext::Of(*this).levelController.Get()) trackSpline_ = level->trackSpline.Get();
  rk::SplinePath* track = trackSpline_.Get();
  if (!track) return;
  const PlayerCartController* player = playerCartController_.Get();
  const float startDistance = player ? player->startDistance : startDistanceWithoutPlayer;
  const rk::SplineSample s = track->Evaluate(track->Travel(0.0, startDistance));
  rk::Transform& r = Rig();
  r.SetPosition(s.position);
  const rk::Vec3 e = r.eulerAngles();
  // Only the yaw comes from the track; the rig keeps its own pitch and roll.
  r.SetEulerAngles({e.x, rk::EulerAngles(rk::LookRotation(s.forward, rk::Vec::Up)).y, e.z});
}

void CameraController::FixedUpdate() {
  if (isPlayerDead_) return;  // position, rotation and lens all hold until the revive
  const float step = gameObject().engine().time().fixedDeltaTime;
  const PlayerCartController* player = playerCartController_.Get();
  const Cart* kart = target.Get();
  rk::SplinePath* track = trackSpline_.Get();
  // If any of these is absent the rig holds still, but the field of view below still eases.
  if (player && kart && kart->rigidbody && track) {
    rk::Transform& r = Rig();
    const rk::SplineSample& here = player->activeSplineSample;
    const rk::SplineSample lead = track->Evaluate(here.percent + track->Travel(0.0, cameraLead));
    const rk::Vec3 right = here.right;
    const rk::Vec3 kartPosition = kart->rigidbody->position();
    const float verticalVelocity = kart->rigidbody->velocity().y;
    const rk::Transform* visuals = kart->cartVisuals ? &kart->cartVisuals->transform() : nullptr;
    const bool gliding = player->isGliding;

    rk::Vec3 desired{0.0f};
    // Tested before isFlying, which ToggleGliding also sets. The sideways shift is doubled here:
    // steering 0.5 with strength 1 moves the point 1 unit along the track's right.
    if (gliding || playerFinished) {
      const rk::Vec3 offset = gliding ? glidingJumpOffset : postGameOffset;
      desired = kartPosition + right * (player->steeringPercentSigned * 2.0f * flyingVerticalPositionStrength) +
                (visuals ? visuals->TransformDirection(offset) : offset);
    } else if (isFlying) {
      desired = kartPosition + right * (player->steeringPercentSigned * flyingVerticalPositionStrength) +
                (visuals ? visuals->TransformVector(activeCameraOffset_) : activeCameraOffset_);
    } else {
      // On the road the rig follows only a share of the kart's lateral offset: at 0.7, a kart 2
      // units off centre shifts it 1.4. The offset is added in world axes, whereas the flying
      // branch turns it with the visuals.
      const rk::Vec3 frame = player->t ? player->t->transform().position() : here.position;
      desired = frame + right * (player->cartRelativeTrackPosition.x * verticalPositionStrength) + activeCameraOffset_;
    }

    // The glide rate doubles while the kart rises, 4 becoming 8, and is itself eased so the change
    // does not jerk. Glide() restarts it from the road rate.
    currentGlidingPositionSmoothing =
        rk::Lerp(currentGlidingPositionSmoothing, glidingPositionSmoothing * (verticalVelocity > 0.0f ? 2.0f : 1.0f),
                 step * 3.0f);
    const float follow = gliding ? currentGlidingPositionSmoothing : positionSmoothing;
    r.SetPosition(rk::Lerp(r.position(), desired, follow * step));

    // The turn rate starts at zero and ramps up: with a target of 6 and a 0.02 s step, the first
    // step reaches 0.24.
    currentRotationSmoothing_ =
        rk::Lerp(currentRotationSmoothing_, gliding ? glidingRotationSmoothing : rotationSmoothing, 2.0f * step);
    if (gliding) {
      const rk::Vec3 now = r.eulerAngles();
      // While endGlideActive is set, pitch follows vertical speed, 0.3 degrees per unit; otherwise
      // the present pitch is kept.
      const float pitch = player->endGlideActive ? (player->glidingGravity - verticalVelocity) * 0.3f : now.x;
      const float yaw = visuals ? visuals->eulerAngles().y : now.y;
      r.SetRotation(Nlerp(r.rotation(), rk::Euler(pitch, yaw, 0.0f), currentRotationSmoothing_ * step));
    } else {
      const rk::Vec3 look = rk::EulerAngles(rk::LookRotation(lead.forward, lead.up));
      r.SetRotation(Nlerp(r.rotation(), rk::Euler(look.x, look.y, 0.0f), currentRotationSmoothing_ * step));
      // Must follow SetRotation, because the blend above pulls roll toward zero and this replaces
      // it with the eased tilt.
      if (!isFlying && !playerFinished) {
        currentTilt_ = rk::Lerp(currentTilt_, -player->currentSteeringVelocity * tiltStrength, tiltSmoothing * step);
        rk::Vec3 local = r.localEulerAngles();
        local.z = currentTilt_;
        r.SetLocalEulerAngles(local);
      }
    }
    // Runs after the follow, so the push corrects this step's position, and the next step eases on
    // from there.
    KeepOutOfScenery(r);
  }
  if (rk::Camera* cam = gameObject().GetComponent<rk::Camera>())
    cam->fieldOfView = rk::Lerp(cam->fieldOfView, static_cast<float>(targetFOV), fovSmoothing * step);
}

void CameraController::KeepOutOfScenery(rk::Transform& r) {
  if (obstacles_.empty()) return;
  // Tests the lens but moves the rig, so a lens mounted below the rig is carried along. Returns
  // whether it pushed.
  auto push = [&](std::size_t i) {
    const CameraObstacle* o = obstacles_[i].Get();
    if (!o || !o->gameObject().activeInHierarchy()) return false;
    const rk::Vec3 away = o->PushOut(transform().position(), sceneryClearance);
    if (away == rk::Vec3(0.0f)) return false;
    r.SetPosition(r.position() + away);
    return true;
  };
  // Each push leaves the lens on a face of one box; a second pass settles a lens pushed from one
  // box into a neighbour (a banner and its posts). Until the first push the lens stands where it
  // started, where only the obstacles filed near it can push it; after one, every obstacle is
  // asked in turn.
  std::size_t rest = 0;
  bool moved = false;
  for (const int i : scenery_.Near(obstacles_, transform().position(), sceneryClearance)) {
    if (push(static_cast<std::size_t>(i))) {
      moved = true;
      rest = static_cast<std::size_t>(i) + 1;
      break;
    }
  }
  if (!moved) return;
  // If obstacle 2 of 0 to 4 pushed first, this asks 3 and 4, then the next loop asks 0 to 4 again.
  // Obstacles 0 and 1 were already known not to push from the starting place.
  for (std::size_t i = rest; i < obstacles_.size(); ++i) push(i);
  for (std::size_t i = 0; i < obstacles_.size(); ++i) push(i);
}

void CameraController::SetPlayerDead(bool dead) {
  isPlayerDead_ = dead;
  rk::ParticleSystem* lines = gameObject().GetComponentInChildren<rk::ParticleSystem>(true);
  if (dead) {
    if (lines) lines->Stop();
    return;
  }
  // A revive drops whatever offset was active before death.
  activeCameraOffset_ = rk::Vec3(0.0f);
  if (lines) lines->Play();
}

void CameraController::ScalePositionSmoothing(float factor) {
  // Scaling from the stored rate keeps repeated calls from compounding: 8 with factor 1.25 gives
  // 10 each time.
  if (authoredPositionSmoothing_ < 0.0f) authoredPositionSmoothing_ = positionSmoothing;
  positionSmoothing = authoredPositionSmoothing_ * factor;
}

void CameraController::ToggleGliding(bool active) {
  // A call with false changes nothing; isFlying and the offset keep their values.
  if (!active) return;
  isFlying = true;
  activeCameraOffset_ = glidingOffset;
}

rk::Routine CameraController::CameraBop() {
  // The routine runs on the caller's component, so it holds the camera weakly.
  const rk::Ref<rk::Camera> lens = gameObject().GetComponent<rk::Camera>();
  const rk::Ref<CameraController> self = this;
  if (!lens) co_return;
  const rk::Time& time = gameObject().engine().time();
  const float startFOV = lens->fieldOfView;
  const float duration = hitDuration;
  float t = 0.0f;
  // A zero duration skips the loop, so the division below never sees zero.
  while (t < duration) {
    // Either object may have gone while the routine was suspended, so both are checked again each
    // frame.
    if (!lens || !self) co_return;
    t += time.deltaTime;
    // Scales the value captured at the start, not the current one, so factors do not multiply up
    // from frame to frame.
    lens->fieldOfView = startFOV * self->FOVHit.Evaluate(t / duration);
    co_await rk::NextFrame{};
  }
  if (lens) lens->fieldOfView = startFOV;
}

}  // namespace game
