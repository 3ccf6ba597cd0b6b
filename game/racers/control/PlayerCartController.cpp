#include "game/racers/control/PlayerCartController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/presentation/Haptic.h"
#include "game/core/IInput.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/presentation/camera/CameraController.h"
#include "game/audio/AudioManager.h"
#include "game/track/objects/LandingPad.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {
/// The share of the track after which the wind, where the level has any, blows on jump pads' glides.
constexpr double kWindFromPercent = 0.65;
/// Physics layers of the ground the kart lands on and of the ground off the track.
constexpr int kTrackLayer = 10;
constexpr int kOfftrackLayer = 12;
/// A glide's first touches of the ground, in seconds, do not end it.
constexpr float kGlideGroundGrace = 0.25f;
/// Rams from within this many degrees of straight behind never knock out (180 - 20).
constexpr float kKillAngleLimit = 160.0f;
/// An opponent within this many degrees of straight ahead is nudged, not rammed.
constexpr float kNudgeAngle = 35.0f;
/// The nudge: the kart body's boost with a negative strength, for this long.
constexpr float kNudgeDuration = 0.75f;
/// Where the revived kart is put back, as track percents.
constexpr double kReviveMinPercent = 0.025;
constexpr double kReviveMaxPercent = 0.9;
}  // namespace

float PlayerCartController::WrapAngle(float angle) {
  const float a = std::fmod(angle, 360.0f);
  return a > 180.0f ? a - 360.0f : a;
}

float PlayerCartController::UnwrapAngle(float angle) {
  return angle >= 0.0f ? std::fmod(angle, 360.0f) : 360.0f - std::fmod(-angle, 360.0f);
}

float PlayerCartController::PointerX() const { return IInput::positionWorld(GameContext::Of(*this)).x; }

void PlayerCartController::JoinRoster(CartManager& roster) { roster.playerCart = this; }

void PlayerCartController::Awake() {
  CartController::Awake();
  if (cart) cart->initialAcceleration = cart->baseAcceleration = cart->acceleration;
  // From the left or the right, drawn once a race where the level has any wind at all.
  if (const float wind = difficulty ? Difficulty::At(*difficulty, GameContext::Of(*this).level).glideCrosswind : 0.0f; wind > 0.0f)
    crosswind_ = (gameObject().engine().random().Value() < 0.5f ? -1.0f : 1.0f) * wind;
  // The track frame is placed on the track each step; riding under the body it would be dragged
  // along by the body's motion in between, so it stands on its own.
  if (t) t->transform().SetParent(nullptr, true);
}

void PlayerCartController::OnDestroy() {
  if (t && !t->isDestroying()) gameObject().engine().Destroy(*t);
}

void PlayerCartController::Start() {
  CartController::Start();
  if (cart && trackSpline) {
    const double p = trackSpline->Travel(0.0, startDistance, rk::Direction::Forward);
    const rk::SplineSample s = trackSpline->Evaluate(p);
    cart->SetPosition(s.position + rk::Vec3(0.0f, 0.5f, 0.0f));
    if (cart->cartBase) cart->cartBase->transform().SetForward(s.forward);
  }
  if (GameState* state = GameContext::Of(*this).gameState.Get())
    state->OnCartUpgradePurchased.Add(*this, [this] {
      if (cart && cart->upgradeVFX) cart->upgradeVFX->Play();
    });
  if (engineThrusterAudioSource) defaultEngineThrusterVolume = engineThrusterAudioSource->volume;
  GameContext::Of(*this).OnOpponentKill.Add(*this, [this] { FeverCheck(); });
  GameContext::Of(*this).OnGameEnd.Add(*this, [this] {
    const GameState* state = GameContext::Of(*this).gameState.Get();
    if (state && !state->postGameSuccess) LoseFeedback();
  });
}

void PlayerCartController::SetControllerActive(bool active) {
  CartController::SetControllerActive(active);
  if (active && engineAudioSource) engineAudioSource->Play();
}

void PlayerCartController::Update() {
  const float dt = gameObject().engine().time().deltaTime;
  if (cart && cart->rigidbody && t) {
    const float speed = t->transform().InverseTransformDirection(cart->rigidbody->velocity()).z;
    const float target = isGliding ? 1.0f : speed / cart->initialAcceleration * accelerationEnginePitchMultiplier;
    currentEnginePitch = rk::Lerp(currentEnginePitch, target, accelerationEnginePitchSmoothing * dt);
    if (engineAudioSource) engineAudioSource->pitch = currentEnginePitch + accelerationEnginePitchOffset;
  }
  if (engineThrustersActive && engineThrusterAudioSource) {
    rk::AudioSource& thrusters = *engineThrusterAudioSource;
    thrusters.volume = rk::Lerp(thrusters.volume, feverModeActive ? defaultEngineThrusterVolume : 0.0f, dt * 3.0f);
    if (!feverModeActive && rk::Approximately(thrusters.volume, 0.0f)) {
      engineThrustersActive = false;
      thrusters.Stop();
    }
  }
  if (!isActive) return;

  const rk::Input& input = gameObject().engine().input();
  if (input.GetMouseButtonDown()) {
    isSteering = true;
    dragStartPosition = PointerX();
    dragStartSteeringPosition = targetSteeringPosition;
  }
  if (input.GetMouseButtonUp()) {
    isSteering = false;
  } else if (isSteering) {
    targetSteeringPosition = dragStartSteeringPosition + (PointerX() - dragStartPosition) * steeringStrength;
  }
  targetSteeringPosition = rk::Clamp(targetSteeringPosition, -steeringPositionClamp, steeringPositionClamp);
  steeringPercentSigned = targetSteeringPosition / steeringPositionClamp;
  if (cart && cart->rigidbody && t) {
    cartRelativeTrackPosition = t->transform().InverseTransformPoint(cart->rigidbody->position());
    currentSteeringVelocity = targetSteeringPosition - cartRelativeTrackPosition.x;
  }
}

void PlayerCartController::FixedUpdate() {
  CartController::FixedUpdate();
  if (!trackSpline || !cart) return;
  if (t) {
    rk::Transform& frame = t->transform();
    frame.SetPosition(activeSplineSample.position);
    frame.LookAt(activeSplineSample.position + activeSplineSample.forward, rk::Vec::Up);
  }
  if (isActive && Stalled()) {
    SetControllerDead();
    return;
  }
  if (!isActive || isGliding) return;
  const float ratio = cart->acceleration / cart->initialAcceleration;
  const float yaw = steeringTurnStrength * currentSteeringVelocity * ratio;
  cart->SetForward(rk::AngleAxis(yaw, rk::Vec::Up) * activeSplineSample.forward);
  const rk::Vec3 v = activeSplineSample.forward * cart->acceleration +
                     activeSplineSample.right * (steeringAmount * currentSteeringVelocity * ratio);
  cart->SetVelocity(v, true);
}

bool PlayerCartController::Stalled() {
  // Past the end of the track the glide and the landing own the kart; they end the race themselves.
  if (endGlideActive || activeSplineSample.percent >= 1.0) return false;
  if (activeSplineSample.percent > furthestPercent_ + 1e-4) {
    furthestPercent_ = activeSplineSample.percent;
    stalledFor_ = 0.0f;
    return false;
  }
  stalledFor_ += gameObject().engine().time().fixedDeltaTime;
  return stalledFor_ >= stallSeconds;
}

void PlayerCartController::Glide(bool isFinish) {
  if (isGliding) return;
  StopRoutine(activeGlide_);
  activeGlide_ = StartRoutine(GlideRoutine(isFinish));
}

void PlayerCartController::LaunchFromJumpPad() {
  // A kart out of the race (dead, landed, held on the grid) stays on the ground.
  if (!isActive || isGliding) return;
  ++jumpPadLaunches_;
  Glide(false);
}

rk::Routine PlayerCartController::GlideRoutine(bool isFinish) {
  rk::Engine& engine = gameObject().engine();
  const rk::Input& input = engine.input();
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Air_Woosh", -1.0f, -1.0f);

  isGliding = true;
  bool endJump = false;
  float time = -engine.time().deltaTime;
  const float jumpDuration = isFinish ? glideJumpDuration * glidingBoostVerticalMultiplier / glideJumpHeightMultiplier : glideJumpDuration;
  const float jumpMultiplier = isFinish ? glidingBoostVerticalMultiplier / glideJumpHeightMultiplier : 1.0f;
  const rk::Curve& velocityCurve = isFinish ? glidingBoostVertical : glideJump;
  const float forwardVelocity = isFinish ? flyingAcceleration : glidingDefaultVelocity;
  const float gravity = isFinish ? glidingFinishGravity : glidingGravity;
  bool gliderOpened = false;

  if (isFinish) {
    if (CameraController* cam = GameContext::Of(*this).cameraController.Get()) cam->playerFinished = true;
  } else {
    PlayHaptic(*this, rk::HapticKind::LightImpact);
  }
  float currentGravity = gravity;
  endGlideActive = isFinish;
  if (!isFinish || input.GetMouseButton()) {
    if (cart) cart->ToggleGlider(true);
    gliderOpened = true;
  }
  if (input.GetMouseButton()) glidingDragStart = PointerX();
  rk::Transform* visuals = cart && cart->cartVisuals ? &cart->cartVisuals->transform() : nullptr;
  glidingDragStartEulerY = glidingCurrentKartVisualsEulerY = visuals ? visuals->localEulerAngles().y : 0.0f;
  currentGlidingInputSteering = 0.0f;

  while (isGliding) {
    const float dt = engine.time().deltaTime;
    float vertical = 0.0f;
    if (time < jumpDuration) {
      time += dt;
      vertical = velocityCurve.Evaluate(time / jumpDuration) * glideJumpHeightMultiplier * jumpMultiplier;
      glidingTimeElapsed = time;
    } else {
      if (isFinish && !endJump) {
        endJump = true;
        // A revived kart that jumps again glides without a second arc of flying coins.
        if (!finishGlideStartRaised_) {
          finishGlideStartRaised_ = true;
          OnFinishGlideStart.Raise(rk::Normalized(rk::Vec3(0.0f, -gravity, forwardVelocity)).y);
        }
      }
      if (isFinish) currentGravity = rk::Lerp(currentGravity, gliderOpened ? gravity : glidingFallingGravity, dt * 3.0f);
      vertical = -currentGravity;
    }
    const rk::Vec3 v(0.0f, vertical, forwardVelocity * glidingJumpAccelerationMultiplier.Evaluate(time / jumpDuration));
    // At harder levels a gusting crosswind gets up over the last part of the track and blows a
    // jump pad's glide off the road: steer into it. (The finish glide is left calm: the wind
    // there costs the pads' multipliers far more than it costs races.)
    const bool windy = !isFinish && activeSplineSample.percent >= kWindFromPercent;
    const float gust = windy ? crosswind_ * (0.65f + 0.35f * std::sin(time * 1.7f)) : 0.0f;

    if (input.GetMouseButtonDown()) {
      glidingDragStart = PointerX();
      glidingDragStartEulerY = glidingCurrentKartVisualsEulerY = visuals ? visuals->localEulerAngles().y : 0.0f;
      currentGlidingInputSteering = 0.0f;
      if (isFinish) {
        if (cart) cart->ToggleGlider(true);
        gliderOpened = true;
      }
    }
    if (input.GetMouseButton()) {
      currentGlidingInputSteering = glidingStrength * (PointerX() - glidingDragStart);
    } else if (input.GetMouseButtonUp() && isFinish) {
      if (cart) cart->ToggleGlider(false);
      gliderOpened = false;
    }

    const float targetYaw = glidingDragStartEulerY + currentGlidingInputSteering;
    glidingCurrentKartVisualsEulerY = rk::LerpAngle(glidingCurrentKartVisualsEulerY, targetYaw, glidingSmoothing * dt);
    currentGlidingSteering = (targetYaw - glidingCurrentKartVisualsEulerY) * glidingTurnStrength * glidingTilt;
    if (visuals) {
      const float pitch = rk::LerpAngle(visuals->localEulerAngles().x, -v.y, dt * 12.0f);
      visuals->SetLocalRotation(rk::Euler(pitch, glidingCurrentKartVisualsEulerY, currentGlidingSteering));
      if (cart) cart->SetVelocity(rk::AngleAxis(visuals->eulerAngles().y, rk::Vec::Up) * (v + rk::Vec3(gust, 0.0f, 0.0f)), false);
    } else if (cart) {
      cart->SetVelocity(v + rk::Vec3(gust, 0.0f, 0.0f), false);
    }
    co_await rk::NextFrame{};
  }
  if (cart) cart->ToggleGlider(false);
}

void PlayerCartController::StartFeverMode() {
  feverModeActive = true;
  engineThrustersActive = true;
  if (engineThrusterAudioSource) engineThrusterAudioSource->Play();
  PlayHaptic(*this, rk::HapticKind::HeavyImpact);
}

void PlayerCartController::SpawnContactEffect(const rk::Ref<rk::GameObject>& effect, const rk::Collision& collision) {
  if (!effect || !cart || !cart->cartVisuals || !cart->rigidbody || collision.contacts.empty()) return;
  const rk::Vec3 p = collision.contacts.front().point;
  const rk::Vec3 at = p + rk::Normalized(p - cart->rigidbody->position()) * 0.7f + rk::Vec3(0.0f, 0.5f, 0.0f);
  rk::GameObject& hit = gameObject().engine().Instantiate(*effect, at, rk::kIdentity);
  hit.transform().SetParent(&cart->cartVisuals->transform(), true);
  if (rk::ParticleSystem* ps = hit.GetComponent<rk::ParticleSystem>()) ps->Play();
}

void PlayerCartController::LoseFeedback() {
  if (wreckVFX && cart && cart->cartVisuals) {
    rk::GameObject& smoke = gameObject().engine().Instantiate(*wreckVFX, &cart->cartVisuals->transform());
    if (rk::ParticleSystem* ps = smoke.GetComponent<rk::ParticleSystem>()) ps->Play();
  }
  PlayHaptic(*this, rk::HapticKind::HeavyImpact);
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Lose", -1.0f, -1.0f);
}

void PlayerCartController::FinishConfetti() {
  if (!confetti || !cart || !cart->cartVisuals) return;
  rk::GameObject& clone = gameObject().engine().Instantiate(*confetti, &cart->cartVisuals->transform());
  clone.transform().SetLocalRotation(rk::kIdentity);
}

void PlayerCartController::ReanchorSteering() {
  targetSteeringPosition = cartRelativeTrackPosition.x;
  if (gameObject().engine().input().GetMouseButton()) {
    dragStartPosition = PointerX();
    dragStartSteeringPosition = cartRelativeTrackPosition.x;
  }
}

void PlayerCartController::OnTrackCollisionEnter(const rk::Collision& collision) {
  if (!isActive || !collision.gameObject) return;
  if (isGliding) {
    PlayHaptic(*this, rk::HapticKind::LightImpact);
    ReanchorSteering();
  }
  const int layer = collision.gameObject->layer();
  if (layer == kTrackLayer) {
    if (isGliding && glidingTimeElapsed > kGlideGroundGrace) isGliding = false;
  } else if (layer == kOfftrackLayer) {
    if (!collision.gameObject->CompareTag("OfftrackLegal")) {
      SetControllerDead();
    } else if (isGliding) {
      PlayHaptic(*this, rk::HapticKind::LightImpact);
      ReanchorSteering();
      if (glidingTimeElapsed > kGlideGroundGrace) isGliding = false;
    }
  }
}

void PlayerCartController::OnOpponentCollision(const rk::Collision& collision) {
  if (!isActive || !collision.gameObject || !cart || !cart->rigidbody || !t) return;
  rk::Transform* parent = collision.gameObject->transform().parent();
  OpponentCartController* opponent = parent ? parent->gameObject().GetComponent<OpponentCartController>() : nullptr;
  // A kart already knocked out (a second contact pair, or the bounce touching again) is gone.
  if (!opponent || !opponent->racing() || !opponent->cart || !opponent->cart->rigidbody) return;
  const rk::Vec3 toOpponent = opponent->cart->rigidbody->position() - cart->rigidbody->position();
  const float a = rk::Angle(t->transform().forward(), toOpponent);
  if (a < kKillAngleLimit && (std::abs(currentSteeringVelocity) >= killHorizontalSpeed || feverModeActive)) {
    if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) ui->CheckKillTutorial();
    opponent->KillBounce(currentSteeringVelocity);
    SpawnContactEffect(killBounceVFX, collision);
    PlayHaptic(*this, rk::HapticKind::HeavyImpact);
    if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) {
      audio->Play("Hit_Opponent", -1.0f, -1.0f);
      audio->Play("Crash", -1.0f, -1.0f);
    }
    return;
  }
  // A ram that knocks nobody out still bumps: a puff, a thud and a medium haptic. Nosing into
  // an opponent ahead also slows the player (the slow-down's own light haptic is left out).
  if (a < kNudgeAngle) cart->Boost(-1.0f, kNudgeDuration, true, false);
  SpawnContactEffect(bumpVFX, collision);
  PlayHaptic(*this, rk::HapticKind::MediumImpact);
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Bump", -1.0f, -1.0f);
}

void PlayerCartController::FeverCheck() {
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster || !cart || feverModeKillsRequired <= 0) return;
  if (roster->playerKills > 0 && roster->playerKills % feverModeKillsRequired == 0)
    cart->FeverBoost(feverModeSpeedMltpl, feverModeDuration);
}

void PlayerCartController::Revive() {
  if (!cart) return;
  StopRoutine(slowDown_);  // the coast to a stop after the death is over
  cart->SetActive(true, false, true);
  SetControllerActive(true);
  if (trackSpline && cart->rigidbody) {
    const rk::SplineSample q = trackSpline->Project(cart->rigidbody->position());
    const rk::SplineSample r = trackSpline->Evaluate(std::clamp(q.percent, kReviveMinPercent, kReviveMaxPercent));
    cart->SetPosition(r.position + rk::Vec3(0.0f, 1.0f, 0.0f));
    cart->SetForward(r.forward, r.up);
    if (t) cartRelativeTrackPosition = t->transform().InverseTransformPoint(r.position);
  }
  cart->ToggleGlider(false);
  if (CameraController* cam = GameContext::Of(*this).cameraController.Get()) {
    cam->SetPlayerDead(false);
    // Back on the road: neither the finish view nor the glide view.
    cam->playerFinished = false;
    cam->isFlying = false;
  }
  GameState::SetGameState(GameContext::Of(*this), EGameState::InGame);
  // A drag that ended while the kart was dead is over; a finger down now continues from here.
  const bool held = gameObject().engine().input().GetMouseButton();
  isSteering = held;
  targetSteeringPosition = cartRelativeTrackPosition.x;
  if (held) {
    dragStartPosition = PointerX();
    dragStartSteeringPosition = cartRelativeTrackPosition.x;
  }
  // The kart starts again from where it was put back: a fresh count of its progress.
  furthestPercent_ = 0.0;
  stalledFor_ = 0.0f;
}

void PlayerCartController::OnDead() {
  isGliding = false;
  if (CameraController* cam = GameContext::Of(*this).cameraController.Get()) cam->SetPlayerDead(true);
  GameState::SetGameState(GameContext::Of(*this), EGameState::EndGame);
  slowDown_ = StartRoutine(SlowDownRoutine());
}

void PlayerCartController::OnLandingStarted(CartManager* roster) {
  isGliding = false;
  if (roster) roster->playerFinishPlacing = roster->finishedActors;
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Drift", -1.0f, -1.0f);
  ReadTouchdownGround();
  PlayHaptic(*this, rk::HapticKind::HeavyImpact);
}

void PlayerCartController::ReadTouchdownGround() {
  // Read where the kart came down, not where the slide stops: the slide runs on past the pad
  // the player aimed for.
  touchdownMultiplier_ = 1.0f;
  touchdownOutOfBounds_ = false;
  if (!cart || !cart->rigidbody) return;
  rk::Engine& engine = gameObject().engine();
  const rk::Vec3 origin = cart->rigidbody->position() + rk::Vec3(0.0f, 50.0f, 0.0f);
  rk::RaycastHit hit;
  if (rk::Physics::Raycast(origin, rk::Vec::Down, rk::Physics::kInfinity, hit, engine.layers().GetMask({"LandingPad"}))) {
    rk::GameObject* pad = hit.gameObject();
    if (pad && pad->CompareTag("LandingPad"))
      if (const LandingPad* lp = pad->GetComponent<LandingPad>()) touchdownMultiplier_ = lp->multiplier;
  } else {
    rk::LayerMask everyButKarts = rk::kAllLayers & ~engine.layers().GetMask({"Cart"});
    touchdownOutOfBounds_ = rk::Physics::Raycast(origin, rk::Vec::Down, rk::Physics::kInfinity, hit, everyButKarts) &&
                            hit.gameObject() && hit.gameObject()->CompareTag("OutOfBounds");
  }
}

void PlayerCartController::OnLanded() {
  if (!cart || !cart->rigidbody) return;
  if (touchdownOutOfBounds_) {
    GameState::SetGameState(GameContext::Of(*this), EGameState::EndGame);
    return;
  }
  const float multiplier = touchdownMultiplier_;
  FinishConfetti();
  if (GameState* state = GameContext::Of(*this).gameState.Get()) {
    state->ApplyFlyingCoinsMultiplier(multiplier);
    state->ApplyFlyingCoins();
  }
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) {
    rk::Vec3 screen{0.0f};
    if (rk::Camera* cam = GameContext::Of(*this).camera.Get())
      screen = cam->WorldToScreenPoint(cart->rigidbody->position() + rk::Vec3(0.0f, 1.5f, 0.0f));
    ui->LandingReward(screen, static_cast<int>(rk::Clamp(multiplier * 3.0f, 0.0f, 50.0f)), multiplier);
  }
  if (GameState* state = GameContext::Of(*this).gameState.Get()) state->postGameSuccess = true;
  GameState::SetGameState(GameContext::Of(*this), EGameState::EndGame);
}

}  // namespace game
