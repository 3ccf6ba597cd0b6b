/*
 * Drives an opponent's kart from its start position to the final glide or a knock-out. Awake sets
 * its pace from the difficulty, Start rolls its steering habits, and OnGameStart places and shows
 * it. From then on Update writes the velocity from the current spline sample, while routines
 * handle the special phases: CatchupRoutine adjusts accelerationAdditions, GlideRoutine owns the
 * velocity while glideBoostActive is set, and KillBounceRoutine throws the kart once its
 * controller is switched off. The proximity trigger keeps isNearPlayer, which gates lane fighting
 * and passing.
 */
#include "game/racers/control/OpponentCartController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Noise.h"
#include "engine/core/TimedLoop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplinePath.h"
#include "game/race/ABTestManager.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/KartUpgradeController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/track/RacingUtilityController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {
/// The end of the start range in the cohort whose opponents start farther up the track.
constexpr float kNewBehaviorStartAdvantageMax = 0.31f;
/// Lateral gap, world units, a catching-up opponent keeps from the player while passing.
constexpr float kPassingRoom = 4.5f;
/// The portrait aspect the kill pop-up's distance from the kart is authored for.
constexpr float kPortraitAspect = 0.5625f;
/// How far from the kart, world units at the portrait aspect, the kill pop-up shows.
constexpr float kKillPopupDistance = 2.0f;

// Searches upwards because a kart's collider sits on a child of the object that carries the
// controller.
bool IsPlayersCollider(rk::Collider& other) { return other.gameObject().GetComponentInParent<PlayerCartController>() != nullptr; }
}  // namespace

void OpponentCartController::JoinRoster(CartManager& roster) { roster.opponentCarts.emplace_back(this); }

// Null without a roster or before a player has joined it, so callers check the result each time.
PlayerCartController* OpponentCartController::Player() const {
  CartManager* roster = GameContext::Of(*this).cartManager.Get();
  return roster ? roster->playerCart.Get() : nullptr;
}

void OpponentCartController::Awake() {
  CartController::Awake();
  GameContext::Of(*this).OnGameStart.Add(*this, [this] { OnGameStart(); });
  // Without a difficulty the pace stays 1 and the catch-up values keep their tuned settings.
  float pace = 1.0f;
  if (difficulty) {
    const Difficulty d = Difficulty::At(*difficulty, GameContext::Of(*this).level);
    pace = d.opponentPace;
    aggression_ = d.opponentAggression;
    randomCatchupProbability = d.catchupProbability;
    catchupAccelerationMultiplier = d.catchupSpeed;
  }
  if (cart) {
    cart->acceleration = gameObject().engine().random().Range(acceleration.x, acceleration.y) * pace;
    // Both baselines are taken after scaling, so they include the pace: a roll of 20 at pace 1.1
    // stores 22 in all three.
    cart->initialAcceleration = cart->baseAcceleration = cart->acceleration;
  }
  // Kept because OnGameStart may overwrite the upper end of startAdvantage.
  authoredStartAdvantage_ = startAdvantage;
}

void OpponentCartController::Start() {
  CartController::Start();
  rk::Random& random = gameObject().engine().random();
  if (KartUpgradeController* looks = gameObject().GetComponentInChildren<KartUpgradeController>(true);
      looks && !looks->cartUpgrades.empty())
    looks->SetUpgradeStage(random.Range(0, static_cast<int>(looks->cartUpgrades.size())));
  if (cart) cart->ToggleVisibility(false);
  // Each kart reads the noise from its own offset, so the opponents do not weave in step.
  steeringSeed = random.Range(0.0f, 1000.0f);
  activeSteeringVolatility = random.Range(steeringVolatility.x, steeringVolatility.y);
  // The resting lane stays within a third of the clamp, leaving room to weave: a clamp of 6 gives
  // -2 to 2.
  horizontalStartPositionSeed = random.Range(-steeringClamp / 3.0f, steeringClamp / 3.0f);
  // Runs when GlideRoutine raises the event. The course's landing target wins over the level's,
  // and with neither the kart aims around the world origin. The random point's y becomes world z,
  // scattering the landings over the ground plane.
  OnFinishGlideStart.Add(*this, [this](float) {
    const LevelController* level = GameContext::Of(*this).levelController.Get();
    const RacingUtilityController* course = GameContext::Of(*this).racingUtilityController.Get();
    const rk::GameObject* target = course ? course->landingTarget.Get() : nullptr;
    if (!target && level) target = level->landingTarget.Get();
    const rk::Vec2 c = gameObject().engine().random().InsideUnitCircle() * (level ? level->landingCircleRadius : 0.0f);
    glidingTarget = (target ? target->transform().position() : rk::Vec3(0.0f)) + rk::Vec3(c.x, 0.0f, c.y);
  });
}

void OpponentCartController::OnGameStart() {
  if (cart) cart->ToggleVisibility(true);
  if (const ABTestManager* flags = GameContext::Of(*this).abTestManager.Get(); flags && flags->NewEnemyBehavior())
    startAdvantage.y = kNewBehaviorStartAdvantageMax;
  if (!cart || !trackSpline) return;
  double percent = gameObject().engine().random().Range(startAdvantage.x, startAdvantage.y);
  // Every opponent starts on the middle of the road: one whose spot another kart already holds
  // moves up the road until it is clear, so no two karts are released inside each other.
  if (const CartManager* roster = GameContext::Of(*this).cartManager.Get(); roster && cart->rigidbody) {
    const rk::SphereCollider* body = cart->gameObject().GetComponentInChildren<rk::SphereCollider>();
    // One body diameter, the distance at which two equal spheres just touch. Without a sphere
    // collider it is 0 and the search is skipped.
    const float room = body ? body->radius() * 2.0f : 0.0f;
    // The count bounds the search on a crowded road: with 5 active karts at most 6 spots are
    // tested, and if all are taken the kart uses the next one untested.
    for (std::size_t tries = 0; room > 0.0f && tries <= roster->activeCarts.size(); ++tries) {
      const rk::Vec3 at = trackSpline->EvaluatePosition(percent);
      bool taken = false;
      for (const rk::Ref<Cart>& other : roster->activeCarts)
        if (other && other.Get() != cart.Get() && other->rigidbody &&
            rk::Distance(other->rigidbody->position(), at + rk::Vec3(0.0f, 0.5f, 0.0f)) < room)
          taken = true;
      if (!taken) break;
      percent = trackSpline->Travel(percent, room);
    }
  }
  const rk::SplineSample s = trackSpline->Evaluate(percent);
  cart->SetPosition(s.position + rk::Vec3(0.0f, 0.5f, 0.0f));
  if (cart->cartBase) cart->cartBase->transform().SetForward(s.forward);
}

void OpponentCartController::Update() {
  if (!isActive || finished || !cart || !cart->rigidbody) return;
  rk::Engine& engine = gameObject().engine();
  const float n = rk::PerlinNoise(steeringSeed + static_cast<float>(engine.time().time) * activeSteeringVolatility, 0.0f);
  // Noise of 0.5 means the resting lane. With noise 0.75, multiplier 8 and a resting lane of -1,
  // the kart aims for 0.25 * 8 - 1 = 1.
  float lane = (n - 0.5f) * steeringMultiplier + horizontalStartPositionSeed;
  // A kart beside the player at a harder level leans into the player's lane: a fight for the road.
  if (aggression_ > 0.0f && isNearPlayer && !isCatchingUp)
    if (const PlayerCartController* player = Player(); player && player->isActive && !player->isGliding)
      lane = rk::Lerp(lane, player->cartRelativeTrackPosition.x, aggression_);
  // Clamped after the lean, so a player at the road's edge cannot draw the opponent past its own
  // limit.
  lane = rk::Clamp(lane, -steeringClamp, steeringClamp);
  const rk::SplineSample& s = activeSplineSample;
  // Undoing the sample's rotation turns the world offset into track axes, so x.x is the distance
  // to the side of the centre line.
  const rk::Vec3 x = rk::Inverse(s.rotation) * (cart->rigidbody->position() - s.position);
  // The sideways speed grows with the lane error: aiming for 1 from -0.5 at strength 2 steers
  // right at 3.
  rk::Vec3 v = s.forward * cart->acceleration + s.right * ((lane - x.x) * steeringStrength);
  if (isCatchingUp && isNearPlayer) {
    if (const PlayerCartController* player = Player(); player && s.percent < player->activeSplineSample.percent) {
      const float d = x.x - player->cartRelativeTrackPosition.x;
      // Pushes the kart towards a 4.5 gap on the side it is already on: a gap of 1.5 adds 3 away
      // from the player, while 6 adds 1.5 back towards it. An exact tie goes right.
      v += s.right * ((kPassingRoom - std::abs(d)) * (d >= 0.0f ? 1.0f : -1.0f));
    }
  }
  // Copied before v.y is replaced below, so a falling kart still faces along the track.
  rk::Vec3 heading = v;
  if (isGliding) {
    // GlideRoutine sets the velocity during the boost; writing it here as well would overwrite the
    // jump.
    if (glideBoostActive) return;
    heading = glidingTarget - cart->rigidbody->position();
    cart->SetVelocity(rk::Normalized(heading) * flyingAcceleration, false);
  } else {
    // Keeps the body's own vertical speed, so steering does not cancel a fall or a bump.
    v.y = cart->rigidbody->velocity().y;
    cart->SetVelocity(v, true);
  }
  cart->SetForward(heading);
}

void OpponentCartController::PlayerCatchup(bool forceCatchup) {
  // Applies to forced catch-ups too: past this point of the track none begins.
  if (activeSplineSample.percent > catchupMaxTrackPercentRemaining) return;
  if (forceCatchup) {
    // A forced catch-up replaces a running one, so two routines never pull on
    // accelerationAdditions together.
    StopRoutine(activePlayerCatchup);
    activePlayerCatchup = StartRoutine(CatchupRoutine(true));
    return;
  }
  const ABTestManager* flags = GameContext::Of(*this).abTestManager.Get();
  if (!flags || !flags->NewEnemyBehavior() || randomCatchupTriggered || isCatchingUp) return;
  if (gameObject().engine().random().Range(0.0f, 1.0f) <= randomCatchupProbability) {
    StopRoutine(activePlayerCatchup);
    activePlayerCatchup = StartRoutine(CatchupRoutine(false));
  }
  // Set even when the roll fails, so repeated calls get a single chance until OnPlayerTriggerExit
  // arms it again.
  randomCatchupTriggered = true;
}

rk::Routine OpponentCartController::CatchupRoutine(bool force) {
  rk::Engine& engine = gameObject().engine();
  isCatchingUp = true;
  PlayerCartController* player = Player();
  if (player && cart && trackSpline) {
    const double p = player->activeSplineSample.percent;
    // Only a kart trailing by more than the offset is moved: with an offset of 0.1 and the player
    // at 0.5, a kart at 0.3 jumps to 0.4, while one at 0.45 stays put.
    if (p - activeSplineSample.percent > catchupCheatJumpPlayerPercentOffset)
      cart->SetPosition(trackSpline->EvaluatePosition(p - catchupCheatJumpPlayerPercentOffset) + rk::Vec3(0.0f, 0.5f, 0.0f));
  }
  // A forced catch-up waits the full delay, a random one a quarter of it: 2 seconds against 0.5.
  co_await rk::WaitSeconds{force ? catchupDelay : catchupDelay * 0.25f};
  const float lead = engine.random().Range(catchupLeadMaxLead.x, catchupLeadMaxLead.y);
  bool caughtUp = false;
  while (!caughtUp) {
    // Looked up again each frame, since the player may have gone while the routine was waiting.
    player = Player();
    if (cart && player && player->cart && player->cart->rigidbody && cart->rigidbody) {
      // Eases towards the speed missing from the multiplied player speed: player 20, multiplier
      // 1.2 and own speed 18 give 24 - 18 = 6. Reading the player's speed each frame follows its
      // changes.
      cart->accelerationAdditions = rk::Lerp(cart->accelerationAdditions,
                                             catchupAccelerationMultiplier * player->cart->acceleration - cart->acceleration,
                                             engine.time().deltaTime * 4.0f);
      // Being ahead is checked as well as the distance, because a kart far behind would also
      // satisfy the distance.
      if (activeSplineSample.percent > player->activeSplineSample.percent &&
          rk::Distance(cart->rigidbody->position(), player->cart->rigidbody->position()) >= lead)
        caughtUp = true;
    }
    co_await rk::NextFrame{};
  }
  // The extra speed fades at a quarter of the rate it built up. isCatchingUp stays set until it is
  // gone, which holds off random catch-ups and lane fighting.
  while (cart && !rk::Approximately(cart->accelerationAdditions, 0.0f)) {
    cart->accelerationAdditions = rk::Lerp(cart->accelerationAdditions, 0.0f, engine.time().deltaTime);
    co_await rk::NextFrame{};
  }
  isCatchingUp = false;
}

void OpponentCartController::OnPlayerTriggerEnter(rk::Collider& other) {
  if (IsPlayersCollider(other)) isNearPlayer = true;
}

void OpponentCartController::OnPlayerTriggerExit(rk::Collider& other) {
  if (!IsPlayersCollider(other)) return;
  isNearPlayer = false;
  // Exits also come at once when a collider leaves the world (disabled, deactivated, destroyed)
  // or a knocked-out kart changes layer. Only the player really driving out ahead of a kart
  // still in the race arms it again for a random catch-up.
  if (!racing() || !other.isActiveAndEnabled() || other.gameObject().isDestroying()) return;
  if (const PlayerCartController* player = Player(); player && player->activeSplineSample.percent > activeSplineSample.percent)
    randomCatchupTriggered = false;
}

void OpponentCartController::OnDisable() {
  // A deactivated kart's relay hears no exit: the player is no longer near it.
  isNearPlayer = false;
}

void OpponentCartController::KillBounce(float direction) {
  // Two contact pairs in one step, or a bouncing kart touching again, knock out only once.
  if (!racing() || !cart) return;
  knockedOut_ = true;
  ParkOutOfTheWay();

  // A direction of exactly 0 counts as positive, so the kart is still thrown to one side.
  const float sign = direction >= 0.0f ? 1.0f : -1.0f;
  // The tuned direction is in track axes; the rotation turns it to the world, so the throw follows
  // the road through bends.
  const rk::Vec3 d = activeSplineSample.rotation * rk::Vec3(killBounceDirection.x * sign, killBounceDirection.y, killBounceDirection.z);
  const rk::Vec3 dir(d.x, 0.0f, d.z);
  killBounce_ = StartRoutine(KillBounceRoutine(sign, dir));
  // Once inactive, Update returns at its first check and leaves the velocity to KillBounceRoutine.
  SetControllerActive(false);

  float reward = 0.0f;
  if (GameState* state = GameContext::Of(*this).gameState.Get()) reward = state->AddCoins(static_cast<float>(state->opponentKillCoinAmount), true);
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) {
    rk::Vec3 screen{0.0f};
    if (rk::Camera* cam = GameContext::Of(*this).camera.Get(); cam && cart->rigidbody) {
      // A wider view moves the pop-up further out in proportion: 2 units at aspect 0.5625, 4 at
      // 1.125.
      const rk::Vec3 p = cart->rigidbody->position() + rk::Normalized(d) * (kKillPopupDistance * (cam->aspect() / kPortraitAspect));
      screen = cam->WorldToScreenPoint(p);
    }
    ui->OnOpponentKill(screen, reward);
  }
  if (CameraController* camera = GameContext::Of(*this).cameraController.Get()) StartRoutine(camera->CameraBop());

  CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster) return;
  roster->KillOpponent(this);
  // A catch-up passes on to the kart right behind the player, if that is an opponent.
  if (!isCatchingUp) return;
  const PlayerCartController* player = roster->playerCart.Get();
  if (!player || !player->cart) return;
  // A reference, so the loop sees the standings as KillOpponent left them.
  const auto& standings = roster->activeCarts;
  for (std::size_t i = 0; i < standings.size(); ++i) {
    if (standings[i].Get() != player->cart.Get()) continue;
    // Nothing is passed on when the player is last. The forced call skips the random roll but
    // still respects the track limit.
    if (i + 1 < standings.size() && standings[i + 1])
      if (auto* next = rk::ComponentCast<OpponentCartController>(standings[i + 1]->cartController())) next->PlayerCatchup(true);
    break;
  }
}

rk::Routine OpponentCartController::KillBounceRoutine(float sign, rk::Vec3 dir) {
  rk::Engine& engine = gameObject().engine();
  for (rk::TimedLoop loop(killBounceDuration, engine.time()); loop.Step();) {
    const rk::Vec3 s = rk::Lerp(killBounceVelocitySlopeStart, killBounceVelocitySlopeEnd, rk::Clamp(loop.fraction(), 0.0f, 1.0f));
    if (cart) {
      // The side and upward parts scale with the bounce strength, the forward part with the kart's
      // own speed. dir is already in world axes, so it is added outside the rotation.
      const rk::Vec3 v = activeSplineSample.rotation *
                             rk::Vec3(s.x * sign * killBounceStrength, s.y * killBounceStrength, s.z * cart->acceleration) +
                         dir / 2.0f;
      cart->SetVelocity(v, false);
      cart->SetForward(v);
    }
    co_await rk::NextFrame{};
  }
}

void OpponentCartController::Glide() {
  // A kart meets the finish trigger with each of its colliders; it jumps once.
  if (isGliding) return;
  activeGlide_ = StartRoutine(GlideRoutine());
}

rk::Routine OpponentCartController::GlideRoutine() {
  rk::Engine& engine = gameObject().engine();
  isGliding = true;
  glideBoostActive = true;
  StopRoutine(activePlayerCatchup);
  const PlayerCartController* player = Player();
  // The player's jump time scaled by the ratio of the two heights: 2 seconds with heights 12 and 8
  // gives 3. Without a player it is 0, so the loop is skipped and the glide starts at once.
  const float duration =
      player ? player->glideJumpDuration * glidingBoostVerticalMultiplier / player->glideJumpHeightMultiplier : 0.0f;
  if (cart) cart->ToggleGlider(true);
  for (rk::TimedLoop loop(duration, engine.time()); duration > 0.0f && loop.Step();) {
    const float p = loop.fraction();
    const float forward = player ? player->glidingJumpAccelerationMultiplier.Evaluate(p) : 1.0f;
    // The push runs along the world's forward axis, while the visuals below take their yaw from
    // the end of the spline.
    const rk::Vec3 v = rk::Vec3(0.0f, glidingBoostVertical.Evaluate(p) * glidingBoostVerticalMultiplier, 0.0f) +
                       rk::Vec::Forward * (flyingAcceleration * forward);
    if (cart && cart->cartVisuals && trackSpline) {
      rk::Vec3 e = rk::EulerAngles(rk::LookRotation(trackSpline->Evaluate(0.999).forward, rk::Vec::Up));
      // The pitch follows the vertical speed with its sign flipped: rising at 12 gives -12, and it
      // returns to 0 as the climb ends.
      e.x = -v.y;
      cart->cartVisuals->transform().SetLocalEulerAngles(e);
    }
    if (cart) cart->SetVelocity(v, false);
    co_await rk::NextFrame{};
  }
  // Raised before the flag is cleared, so glidingTarget is chosen by the time Update starts
  // steering towards it.
  OnFinishGlideStart.Raise(0.0f);
  glideBoostActive = false;
}

}  // namespace game
