/*
 * Runs a kart as a physics body with a separate visible model that follows it. Controllers set
 * velocity and heading; FixedUpdate carries the visuals to the body and tilts the chassis toward
 * the ground normal that NoteGround gathered from contacts. Boosts, fever boosts, rocket hits and
 * the glider run as coroutines, one handle for each kind, and act by writing shared fields:
 * accelerationAdditions, acceleration, visualsOffset and the two speed-up flags behind the
 * camera's lens. Camera, sound, haptic and boost effects are kept to the kart whose controller
 * Presented returns.
 */
#include "game/racers/Cart.h"

#include "engine/core/Engine.h"
#include "engine/core/TimedLoop.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/audio/AudioSource.h"
#include "game/racers/CartController.h"
#include "game/race/CartManager.h"
#include "game/dev/DevKeys.h"
#include "game/race/GameState.h"
#include "game/presentation/Haptic.h"
#include "game/core/SuperInvoke.h"
#include "game/presentation/camera/CameraController.h"
#include "game/audio/AudioManager.h"
#include "game/progression/UserProgression.h"
#include "game/core/GameContext.h"

namespace game {

namespace {
template <typename T>
void PlayAll(const std::vector<rk::Ref<T>>& effects) {
  // Effect slots may be empty, so a kart without some of the effects still runs the same routines.
  for (const auto& e : effects)
    if (e) e->Play();
}

template <typename T>
void StopAll(const std::vector<rk::Ref<T>>& effects) {
  for (const auto& e : effects)
    if (e) e->Stop();
}

void PlayIf(const rk::Ref<rk::ParticleSystem>& e) {
  if (e) e->Play();
}
void StopIf(const rk::Ref<rk::ParticleSystem>& e) {
  if (e) e->Stop();
}

void PlaySound(const rk::Component& by, const char* name) {
  if (AudioManager* audio = GameContext::Of(by).audioManager.Get()) audio->Play(name, -1.0f, -1.0f);
}
}  // namespace

void Cart::Visit(rk::FieldVisitor& v) {
  v("rigidbody", rigidbody, "cartMeshRenderer", cartMeshRenderer, "cartVisuals", cartVisuals, "cartBase", cartBase,
    "glider", glider, "actorTag", actorTag, "skidMarks", skidMarks, "speedTrailsVFX", speedTrailsVFX,
    "waterSplashVFX", waterSplashVFX, "crateDestructionVFX", crateDestructionVFX,
    "barrierDestructionVFX", barrierDestructionVFX, "barrelDestructionVFX", barrelDestructionVFX,
    "coneDestructionVFX", coneDestructionVFX, "speedUpVFX", speedUpVFX, "speedBoostVFX", speedBoostVFX,
    "smokeVFX", smokeVFX, "feverVFX", feverVFX, "upgradeVFX", upgradeVFX, "gliderTrails", gliderTrails,
    "cartController_", cartController_, "activeBoost", activeBoost, "activeFeverBoost", activeFeverBoost,
    "activeRocketHit", activeRocketHit, "activeGliderToggle", activeGliderToggle, "onFeverBoost", onFeverBoost);
  // The authored numbers go through the base's own description, so a value added there is covered
  // here without another line.
  CartBodyValues::Visit(v);
  v.State("isActive", isActive);
  v.State("acceleration", acceleration, {0.0f, 1000.0f});
  v.State("initialAcceleration", initialAcceleration, {0.0f, 1000.0f});
  v.State("baseAcceleration", baseAcceleration, {0.0f, 1000.0f});
  v.State("accelerationAdditions", accelerationAdditions, {-1000.0f, 1000.0f});
}
CartController* Cart::cartController() {
  // A failed lookup is not remembered: the search is repeated on later calls until a controller is
  // found.
  if (!cartController_) cartController_ = gameObject().GetComponent<CartController>();
  return cartController_.Get();
}

CartController* Cart::Presented() {
  CartController* c = cartController();
  return c && c->presentsRace() ? c : nullptr;
}

float Cart::FrameTime() const { return gameObject().engine().time().deltaTime; }

void Cart::UpdateCameraFov() {
  // A boost and a fever boost overlap, and a new boost replaces a running one before it ends:
  // the lens follows what still runs, not whichever routine happened to end last.
  if (!Presented()) return;
  if (CameraController* cam = GameContext::Of(*this).cameraController.Get()) cam->SpeedFOV(speedingUp());
}

void Cart::Awake() {
  if (CartManager* roster = GameContext::Of(*this).cartManager.Get()) roster->RegisterCart(this);
  // The gap between model and body as placed in the template. FixedUpdate adds it back each step;
  // without it the model would sit on the body's centre.
  if (rigidbody && cartVisuals) visualsOffset = cartVisuals->transform().position() - rigidbody->position();
}

void Cart::Start() {
  // GliderRoutine scales from this and closes the glider to zero, so the full size has to be taken
  // before any toggle.
  if (glider) gliderInitialScale = glider->transform().localScale();
  const GameState* state = GameContext::Of(*this).gameState.Get();
  const float speed = state && state->userProgression ? state->userProgression->GetUpgradeValue(UpgradeType::Speed, false) : 1.0f;
  // Multiplied in place, so this must run only once per kart. A speed value of 0.2 gives 1.2 times
  // the start speed; with no game state or progression the value is 1, which doubles it.
  for (const auto& fx : feverVFX)
    if (fx) fx->startSpeed *= speed + 1.0f;
}

void Cart::Update() {
  // Desktop test key: a rocket hit on every kart.
  if (DevKeys::enabled && gameObject().engine().input().GetKeyDown(rk::Key::G)) OnRocketHit();
}

rk::LayerMask Cart::GroundMask() const {
  // The kart's own collider is not ground: leave the kart layer out.
  rk::Engine& engine = gameObject().engine();
  rk::LayerMask mask = engine.layers().DefaultRaycastMask();
  // A missing layer gives a negative number, which must not be used as a shift count; the mask
  // then stays as it was.
  if (const int cartLayer = engine.layers().NameToLayer("Cart"); cartLayer >= 0) mask &= ~(1u << cartLayer);
  return mask;
}

void Cart::NoteGround(const rk::Collision& collision) {
  // Surfaces steeper than this are walls, not ground to stand the chassis on.
  constexpr float kMinGroundUp = 0.5f;
  // Contacts with objects on layers outside the ground mask, other karts among them, must not tilt
  // the chassis.
  if (!collision.gameObject || ((GroundMask() >> static_cast<unsigned>(collision.gameObject->layer())) & 1u) == 0) return;
  // With unit normals, 0.5 accepts slopes up to 60 degrees. The steepest upward normal wins across
  // all contacts of the step, because groundNormal_ starts from zero and is replaced only by a
  // larger y.
  for (const rk::ContactPoint& c : collision.contacts)
    if (c.normal.y > kMinGroundUp && c.normal.y > groundNormal_.y) groundNormal_ = c.normal;
}

void Cart::FixedUpdate() {
  if (!rigidbody) return;
  // Ground met by the body in the last step; the ray down is only for a kart off the ground.
  rk::Vec3 target = groundNormal_;
  // Cleared once read, so the next step gathers only its own contacts and a kart that has left the
  // ground falls back to the ray.
  groundNormal_ = rk::Vec3(0.0f);
  if (isActive && cartBase && cartVisuals) {
    rk::Transform& base = cartBase->transform();
    rk::RaycastHit hit;
    if (target == rk::Vec3(0.0f) && rk::Physics::Raycast(rigidbody->position(), rk::Vec::Down, bodyTuning.groundProbeLength, hit, GroundMask()))
      target = hit.normal;
    // The tilt only shows (nothing reads how the chassis is turned): with nothing drawn it is
    // left out. The ray still goes, so the world is looked at in the same steps as ever.
    if (gameObject().engine().presenting()) {
      // If neither contact nor ray found ground, target is zero: a partial blend toward it only
      // shortens the vector, and normalising brings back the current tilt.
      const rk::Vec3 up = rk::Normalized(rk::Lerp(base.up(), target, bodyTuning.chassisTiltRate * FrameTime()));
      // A zero vector has no direction to turn to, so the chassis keeps its tilt.
      if (rk::SqrMagnitude(up) > 0.0f) base.SetUp(up);
      // The heading goes on after the tilt and about the chassis's own up axis, so it does not
      // disturb the tilt just set.
      base.Rotate(rk::Vec3(0.0f, cartVisuals->transform().eulerAngles().y, 0.0f), rk::Space::Self);
    }
  }
  // Done for inactive karts too, so the model stays with a body that is placed or moved outside
  // the race.
  if (cartVisuals) cartVisuals->transform().SetPosition(rigidbody->position() + visualsOffset + spacingOffset);
}

void Cart::SetVelocity(const rk::Vec3& velocity, bool applyGravity) {
  if (!rigidbody) return;
  // The boost lengthens the velocity along its own direction: 20 forward with additions of 6
  // becomes 26, and with -6 becomes 14.
  rk::Vec3 v = velocity + rk::Normalized(velocity) * accelerationAdditions;
  // Set after the boost is added, so a boost never changes the vertical speed: it is either the
  // body's own, which keeps falling intact, or exactly what the caller gave.
  v.y = applyGravity ? rigidbody->velocity().y : velocity.y;
  rigidbody->SetVelocity(v);
}

void Cart::SetForward(const rk::Vec3& forward) {
  if (!cartVisuals) return;
  rk::Transform& t = cartVisuals->transform();
  // Covers a share of the remaining turn on each call: at a smoothing of 10 and a frame of 0.02 s,
  // one fifth of it.
  t.SetForward(rk::Lerp(t.forward(), forward, rotationSmoothing * FrameTime()));
}

void Cart::SetForward(const rk::Vec3& forward, const rk::Vec3& up) {
  if (!cartVisuals) return;
  rk::Transform& t = cartVisuals->transform();
  const rk::Vec3 p = t.position();
  // Blends between two points one heading's length ahead of the model, then looks at the result,
  // which lets the caller choose the up direction as well.
  t.LookAt(rk::Lerp(p + t.forward(), p + forward, rotationSmoothing * FrameTime()), up);
}

void Cart::SetPosition(const rk::Vec3& position) {
  if (!rigidbody) return;
  rigidbody->SetPosition(position);
  rigidbody->SetVelocity(rk::Vec3(0.0f));
  rigidbody->SetAngularVelocity(rk::Vec3(0.0f));
}

// Both are set because a rocket hit ends by restoring initialAcceleration; with only the current
// speed changed, the new value would be lost after a tumble.
void Cart::SetAcceleration(float value) { acceleration = initialAcceleration = value; }

// Routines already running are not stopped here; isActive only refuses new boosts and halts the
// chassis tilt.
void Cart::SetActive(bool active, bool kinematic, bool setVelZero) {
  isActive = active;
  if (!rigidbody) return;
  rigidbody->SetKinematic(kinematic);
  if (setVelZero) rigidbody->SetVelocity(rk::Vec3(0.0f));
}

void Cart::Boost(float strengthMultiplier, float duration, bool vfxBurst, bool haptic) {
  if (!isActive) return;
  // A new boost replaces the running one instead of adding to it. A fever boost has its own handle
  // and goes on.
  StopRoutine(activeBoost);
  boostSpeedsUp_ = false;  // the replaced boost never reaches its end
  UpdateCameraFov();
  activeBoost = StartRoutine(BoostRoutine(strengthMultiplier, duration, vfxBurst, haptic));
}

void Cart::FeverBoost(float strengthMultiplier, float duration) {
  if (!isActive) return;
  StopRoutine(activeFeverBoost);
  feverSpeedsUp_ = false;
  UpdateCameraFov();
  activeFeverBoost = StartRoutine(FeverBoostRoutine(strengthMultiplier, duration));
  // Raised for every accepted fever boost, on any kart and whatever the sign of the multiplier.
  onFeverBoost.Raise();
}

void Cart::OnRocketHit() {
  // A second hit during a tumble would save the already altered offset and speed as the values to
  // return to, so it is ignored until the first one ends.
  if (activeRocketHit || isStunned) return;
  activeRocketHit = StartRoutine(RocketHitRoutine());
}

rk::Routine Cart::BoostRoutine(float strengthMultiplier, float duration, bool vfxBurst, bool haptic) {
  CartController* player = Presented();
  if (player) {
    if (haptic) PlayHaptic(*this, rk::HapticKind::LightImpact);
    if (strengthMultiplier > 0.0f) {
      if (vfxBurst) {
        PlayIf(speedUpVFX);
        PlayAll(speedBoostVFX);
      }
      PlayIf(speedTrailsVFX);
      PlaySound(*this, "Boost");
    } else if (player->inFeverMode()) {
      co_return;  // fever mode shrugs off slow-downs
    }
  }
  boostSpeedsUp_ = strengthMultiplier > 0.0f;
  UpdateCameraFov();
  // Exactly -1 asks for the authored duration; any other value is used as given.
  activeBoostDuration = duration == -1.0f ? boostDuration : duration;
  for (rk::TimedLoop loop(activeBoostDuration, gameObject().engine().time()); loop.Step();) {
    // Assigned, not accumulated: with a strength of 12, a multiplier of 0.5 and the curve at 1,
    // the kart gains 6 units per second.
    accelerationAdditions = boost.Evaluate(loop.fraction()) * boostStrength * strengthMultiplier;
    co_await rk::NextFrame{};
  }
  accelerationAdditions = 0.0f;
  boostSpeedsUp_ = false;
  UpdateCameraFov();
  // Asked again because the controller may have gone or changed during the waits. The trails are
  // shared with the fever boost, so they stay on while fever mode lasts.
  player = Presented();
  if (player && !player->inFeverMode()) StopIf(speedTrailsVFX);
}

rk::Routine Cart::FeverBoostRoutine(float strengthMultiplier, float duration) {
  CartController* player = Presented();
  if (player && strengthMultiplier > 0.0f) {
    player->StartFeverMode();
    PlayIf(speedUpVFX);
    PlayIf(speedTrailsVFX);
    PlayAll(speedBoostVFX);
    PlayAll(feverVFX);
  }
  feverSpeedsUp_ = strengthMultiplier > 0.0f;
  UpdateCameraFov();
  if (duration == -1.0f) duration = boostDuration;
  for (rk::TimedLoop loop(duration, gameObject().engine().time()); loop.Step();) {
    accelerationAdditions = feverBoost.Evaluate(loop.fraction()) * boostStrength * strengthMultiplier;
    co_await rk::NextFrame{};
  }
  accelerationAdditions = 0.0f;
  feverSpeedsUp_ = false;
  UpdateCameraFov();
  if ((player = Presented())) {
    StopIf(speedTrailsVFX);
    StopAll(feverVFX);
    player->EndFeverMode();
  }
}

rk::Routine Cart::RocketHitRoutine() {
  // Half the impact is spent tumbling and half waiting: a duration of 2 s gives 1 s of each.
  const float tumble = rocketImpactDuration * 0.5f;
  const float idle = rocketImpactDuration * 0.5f;
  const rk::Vec3 savedOffset = visualsOffset;
  const float savedAcceleration = acceleration;
  isStunned = true;
  for (rk::TimedLoop loop(tumble, gameObject().engine().time()); loop.Step();) {
    const float t = loop.t();
    // Scaled from the saved speed, not the current one, so the factor does not compound from frame
    // to frame.
    acceleration = savedAcceleration * stunVelocity.Evaluate(t);
    visualsOffset = savedOffset + rk::Vec3(0.0f, cartFlip.Evaluate(t / tumble), 0.0f);
    if (cartVisuals) {
      rk::Transform& v = cartVisuals->transform();
      const rk::Vec3 e = v.eulerAngles();
      // One full turn in the first half of the tumble, then held: with a 1 s tumble the roll is
      // -180 at 0.25 s and -360 from 0.5 s on.
      const float roll = rk::Clamp(t / tumble * 2.0f * -360.0f, -360.0f, 0.0f);
      v.SetRotation(rk::Euler(e.x, e.y, roll));
    }
    co_await rk::NextFrame{};
  }
  // The kart is still stunned here and keeps the last speed the tumble wrote.
  co_await rk::WaitSeconds{idle};
  // Restored from the reference speed, not the saved one, so a SetAcceleration made during the hit
  // takes effect now.
  acceleration = initialAcceleration;
  isStunned = false;
  activeRocketHit = {};
  visualsOffset = savedOffset;
}

void Cart::ToggleGlider(bool active) {
  if (Presented()) {
    if (CameraController* cam = GameContext::Of(*this).cameraController.Get()) cam->currentGlidingPositionSmoothing = cam->positionSmoothing;
    for (const auto& mark : skidMarks)
      if (mark) mark->SetEnabled(!active);
  }
  // Opening and closing share one handle, so a toggle made midway ends the previous animation
  // before both can write the scale.
  StopRoutine(activeGliderToggle);
  activeGliderToggle = StartRoutine(GliderRoutine(active));
}

rk::Routine Cart::GliderRoutine(bool active) {
  if (active) {
    co_await rk::WaitSeconds{gliderOpenDelay};
    if (glider) glider->SetActive(true);
  }
  // The trails switch a third of the way into the scaling, about 0.13 s for the default 0.4 s.
  SuperInvoke(
      *this,
      [this, active] {
        for (const auto& trail : gliderTrails)
          if (trail) trail->SetEnabled(active);
      },
      gliderToggleDuration / 3.0f);
  for (rk::TimedLoop loop(gliderToggleDuration, gameObject().engine().time()); loop.Step();) {
    const float f = loop.fraction();
    // Closing plays the opening curve backwards: at a fraction of 0.25 it reads the curve at 0.75.
    if (glider) glider->transform().SetLocalScale(gliderInitialScale * gliderToggleScale.Evaluate(active ? f : 1.0f - f));
    co_await rk::NextFrame{};
  }
  if (glider) {
    // Sets the exact end size, since the last frame of the loop or the curve's end need not land
    // on it. The closed glider is switched off only after it has shrunk.
    glider->transform().SetLocalScale(active ? gliderInitialScale : rk::Vec3(0.0f));
    if (!active) glider->SetActive(false);
  }
}

void Cart::ToggleVisibility(bool visible) {
  // Only the looks are switched; the rigid body and isActive are left as they are.
  if (cartVisuals) cartVisuals->SetActive(visible);
  if (actorTag) {
    actorTag->SetActive(visible);
    actorTag->transform().SetPosition(bodyTuning.hiddenTagPosition);
  }
}

}  // namespace game
