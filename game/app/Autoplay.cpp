#include "game/core/GameContext.h"
#include "game/app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/progression/UserProgression.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/track/objects/LandingPad.h"
#include "game/screens/UserInterfaceController.h"

namespace game {

namespace {
std::vector<std::string> Names(const rk::DataNode& n, const char* key) {
  std::vector<std::string> out;
  for (const rk::DataNode& e : n.Array(key)) {
    std::string s = e.AsString();
    if (s.empty()) n.Child(key).Fail("names that are not empty");
    out.push_back(std::move(s));
  }
  return out;
}

/// Signed angle in degrees from a to b about world up, in the ground plane.
float YawBetween(const rk::Vec2& a, const rk::Vec2& b) {
  const float cross = a.x * b.y - a.y * b.x;
  const float dot = a.x * b.x + a.y * b.y;
  return -std::atan2(cross, dot) * 57.29578f;  // left-handed: a clockwise turn seen from above is positive yaw
}

/// The finger's event, as the platform layer would hand it to the input.
void PushPointer(rk::Engine& engine, rk::InputEvent::Kind kind, const rk::Vec2& at) {
  rk::InputEvent e;
  e.kind = kind;
  e.position = at;
  engine.input().Push(e);
}

}  // namespace

AutoplayTuning AutoplayTuning::FromData(const rk::DataNode& n) {
  AutoplayTuning t;
  t.seekNames = Names(n, "seekNames");
  t.avoidNames = Names(n, "avoidNames");
  t.laneHalfWidth = n.Float("laneHalfWidth", 0.0f, 50.0f);
  t.laneCount = n.Int("laneCount", 1, 99);
  t.lookAhead = n.Float("lookAhead", 0.0f, 1000.0f);
  t.lookBehind = n.Float("lookBehind", 0.0f, 100.0f);
  t.hitRadius = n.Float("hitRadius", 0.01f, 50.0f);
  t.seekWeight = n.Float("seekWeight", 0.0f, 1000.0f);
  t.avoidWeight = n.Float("avoidWeight", 0.0f, 1000.0f);
  t.ramWeight = n.Float("ramWeight", 0.0f, 1000.0f);
  t.ramReach = n.Float("ramReach", 0.0f, 1000.0f);
  t.ramCommitDistance = n.Float("ramCommitDistance", 0.0f, 1000.0f);
  t.ramCommitWidth = n.Float("ramCommitWidth", 0.0f, 50.0f);
  t.ramOvershoot = n.Float("ramOvershoot", 0.0f, 50.0f);
  t.ramUntil = n.Float("ramUntil", 0.0f, 1.0f);
  t.ramSteerGain = n.Float("ramSteerGain", 0.0f, 100000.0f);
  t.stayWeight = n.Float("stayWeight", 0.0f, 1000.0f);
  t.steerGain = n.Float("steerGain", 0.0f, 100000.0f);
  t.steerNoise = n.Float("steerNoise", 0.0f, 50.0f);
  t.anchorHeight = n.Float("anchorHeight", 0.05f, 0.95f);
  t.edgeMargin = n.Float("edgeMargin", 0.0f, 0.45f);
  t.glideYawGain = n.Float("glideYawGain", 0.0f, 100000.0f);
  t.glideDescentEstimate = n.Float("glideDescentEstimate", 0.1f, 1000.0f);
  t.glideReleaseRatio = n.Float("glideReleaseRatio", 1.0f, 100.0f);
  t.glideRoadLookAhead = n.Float("glideRoadLookAhead", 0.1f, 1000.0f);
  t.resultsReadSeconds = n.Float("resultsReadSeconds", 0.0f, 60.0f);
  t.rewardWatchSeconds = n.Float("rewardWatchSeconds", 0.0f, 60.0f);
  if (n.Has("slipChance")) t.slipChance = n.Float("slipChance", 0.0f, 1.0f);
  if (n.Has("slipTurn")) t.slipTurn = n.Float("slipTurn", 0.0f, 180.0f);
  return t;
}

void Autoplay::Press(const rk::Vec2& at) {
  pointer_ = at;
  PushPointer(gameObject().engine(), rk::InputEvent::Kind::PointerDown, at);
  held_ = true;
}

void Autoplay::MoveTo(const rk::Vec2& at) {
  pointer_ = at;
  PushPointer(gameObject().engine(), rk::InputEvent::Kind::PointerMove, at);
}

void Autoplay::Release() {
  if (!held_) return;
  PushPointer(gameObject().engine(), rk::InputEvent::Kind::PointerUp, pointer_);
  held_ = false;
}

rk::Vec2 Autoplay::Anchor() const {
  const rk::Screen& screen = gameObject().engine().screen();
  return {screen.width * 0.5f, screen.height * tuning.anchorHeight};
}

bool Autoplay::Matches(const rk::GameObject& object, const std::vector<std::string>& names) const {
  for (const std::string& n : names)
    if (object.name.starts_with(n) || object.tag.starts_with(n)) return true;
  return false;
}

void Autoplay::Update() {
  switch (GameContext::Of(*this).currentGameState) {
    case EGameState::PreGame:
      BuyUpgrade();
      PressStart();
      break;
    case EGameState::InGame: {
      const CartManager* roster = GameContext::Of(*this).cartManager.Get();
      const PlayerCartController* player = roster ? roster->playerCart.Get() : nullptr;
      if (CloseTutorial()) return;
      if (!player || !player->isActive) {
        Release();  // the countdown, or the kart is out of the race
        return;
      }
      if (player->isGliding) Glide();
      else Drive();
      break;
    }
    default:
      slips_ = false;  // one slip a race: a revived kart glides as before
      Results();
      break;
  }
}

void Autoplay::Tap(const rk::GameObject& control) {
  rk::Canvas::ForceUpdateCanvases(gameObject().engine());  // a control just shown has not been laid out yet
  const auto* rect = control.GetComponent<rk::RectTransform>();
  if (!rect) return;
  const auto corners = rect->worldCorners();
  Press(rk::Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f));
  lastTapAt_ = gameObject().engine().time().unscaledTime;
}

bool Autoplay::CloseTutorial() {
  const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (!ui) return false;
  // The kill tutorial's panel is its own close control.
  if (ui->popups().tutorialKillPanel && ui->popups().tutorialKillPanel->gameObject().activeInHierarchy()) {
    if (held_) {
      Release();
    } else {
      Tap(ui->popups().tutorialKillPanel->gameObject());
    }
    return true;
  }
  // The gliding tutorial closes at a press: lift the finger if it is down, then press. The glide
  // goes on under the press.
  if (ui->popups().tutorialGlidingPanel && ui->popups().tutorialGlidingPanel->gameObject().activeInHierarchy()) {
    if (held_) Release();
    else Press(Anchor());
    return true;
  }
  return false;
}

void Autoplay::BuyUpgrade() {
  // Once on the pre-race screen: the cheaper upgrade it can afford, through the shop.
  if (upgradeTried_) return;
  upgradeTried_ = true;
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (!ui || !ui->preRace().userProgression) return;
  const UserProgression& progression = *ui->preRace().userProgression;
  std::optional<UpgradeType> pick;
  for (const UpgradeType type : {UpgradeType::Speed, UpgradeType::Coins}) {
    const std::optional<bool> can = progression.CanPurchaseUpgrade(type);
    if (!can || !*can) continue;
    if (!pick || progression.GetUpgradeCost(type) < progression.GetUpgradeCost(*pick)) pick = type;
  }
  if (!pick) return;
  ui->preRace().selectedUpgrade = *pick;
  PressBuyUpgrade();
}

void Autoplay::PressBuyUpgrade() {
  // The shop's own buy button, as a player's tap would press it.
  UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  if (ui && ui->preRace().upgradeButtonClickable) ui->preRace().upgradeButtonClickable->Press();
}

void Autoplay::Results() {
  Release();  // a tap is down for one frame, then up
  const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  const double now = gameObject().engine().time().unscaledTime;
  auto shown = [](const auto& ref) { return ref && ref->gameObject().activeInHierarchy(); };
  if (!ui || !shown(ui->results().postGame)) {
    resultsSince_ = -1.0;
    return;
  }
  if (resultsSince_ < 0.0) resultsSince_ = now;
  if (now - resultsSince_ < tuning.resultsReadSeconds) return;
  if (lastTapAt_ >= 0.0 && now - lastTapAt_ < tuning.rewardWatchSeconds) return;
  // Each offer shown is taken; whether its video is watched to the end is the advert mode's.
  if (shown(ui->results().revive) && ui->results().reviveButton && ui->results().reviveButton->interactable) {
    Tap(ui->results().reviveButton->gameObject());
    resultsSince_ = -1.0;  // a revive goes back to the race
  } else if (shown(ui->results().rewardedVideoCoinMultiplierParent) && ui->results().coinMultiplierButton &&
             ui->results().coinMultiplierButton->interactable) {
    Tap(ui->results().coinMultiplierButton->gameObject());
  } else if (shown(ui->results().postGameContinue) && !shown(ui->results().revive)) {
    Tap(ui->results().postGameContinue->gameObject());
  }
}

void Autoplay::PressStart() {
  const UserInterfaceController* start = GameContext::Of(*this).userInterfaceController.Get();
  if (!start || !start->StartControlShowing()) return;
  // A tap: down this frame, up the next, over the control.
  if (held_) {
    Release();
    startPressed_ = true;
  } else if (!startPressed_) {
    Press(start->StartControlScreenCentre());
  }
}

void Autoplay::LookAround() {
  lookedAround_ = true;
  // Now and then a race has one slip: the driver misjudges the finish glide, turns away from the
  // pads and comes down out of bounds, as a person might, so the lost race and its revive offer
  // get played too. (Steering alone never takes a kart off the road.)
  if (tuning.slipChance > 0.0f) {
    rk::Random& random = gameObject().engine().random();
    slips_ = random.Value() < tuning.slipChance;
    slipSide_ = random.Value() < 0.5f ? -1.0f : 1.0f;
  }
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  const rk::SplinePath* track = level ? level->trackSpline.Get() : nullptr;
  for (const auto& owned : gameObject().engine().objects()) {
    rk::GameObject& object = *owned;
    if (object.isTemplate() || !object.activeInHierarchy()) continue;
    if (object.GetComponent<LandingPad>()) pads_.emplace_back(object);
    if (!track || object.GetComponent<Cart>()) continue;
    // A placed object counts once, at its root-most matching object.
    const rk::Transform* parent = object.transform().parent();
    const bool seek = Matches(object, tuning.seekNames), avoid = !seek && Matches(object, tuning.avoidNames);
    if (!seek && !avoid) continue;
    if (parent && (Matches(parent->gameObject(), tuning.seekNames) || Matches(parent->gameObject(), tuning.avoidNames)))
      continue;
    const rk::Vec3 p = object.transform().position();
    const rk::SplineSample s = track->Project(p);
    Placed placed{object, s.percent, glm::dot(p - s.position, s.right)};
    (seek ? seekPlaced_ : avoidPlaced_).push_back(placed);
  }
}

void Autoplay::Drive() {
  rk::Engine& engine = gameObject().engine();
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  const PlayerCartController* player = roster->playerCart.Get();
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  const rk::SplinePath* track = level ? level->trackSpline.Get() : nullptr;
  if (!track || !player->cart || !player->cart->rigidbody) return;
  if (!lookedAround_) LookAround();

  const rk::Vec3 p = player->cart->rigidbody->position();
  const rk::SplineSample here = track->Project(p);
  const float lateral = glm::dot(p - here.position, here.right);
  const float length = track->length();
  auto ahead = [&](double percent) { return static_cast<float>((percent - here.percent) * length); };

  // What lies ahead, gathered once a frame in the order each lane weighs it: the seek objects,
  // the avoid objects, then the opponents worth ramming. Only what lies in the window counts.
  std::vector<Ahead>& seen = ahead_;
  seen.clear();
  auto inWindow = [&](float distance) { return !(distance < -tuning.lookBehind || distance > tuning.lookAhead); };
  auto gather = [&](float distance, float objectLateral, float weight) {
    if (inWindow(distance)) seen.push_back({distance, objectLateral, weight});
  };
  // The window first: only the few objects in it are looked up to see whether they still exist.
  for (const Placed& o : seekPlaced_)
    if (const float d = ahead(o.percent); inWindow(d) && o.object) seen.push_back({d, o.lateral, tuning.seekWeight});
  for (const Placed& o : avoidPlaced_)
    if (const float d = ahead(o.percent); inWindow(d) && o.object) seen.push_back({d, o.lateral, -tuning.avoidWeight});
  // The nearest opponent just ahead and close to the lane is rammed outright: a knock-out needs
  // the kart still swerving when it hits, so the aim goes past the opponent, not onto it.
  float commitDistance = tuning.ramCommitDistance, commitLateral = 0.0f;
  bool commit = false;
  for (const auto& ref : roster->opponentCarts) {
    const OpponentCartController* o = ref.Get();
    if (!o || !o->isActive || !o->cart || !o->cart->rigidbody) continue;
    // Where each opponent is on the track, as its own controller found it this physics step
    // (as a person reads it off the screen): no second look along the track for each one.
    const rk::Vec3 q = o->cart->rigidbody->position();
    const rk::SplineSample& s = o->activeSplineSample;
    const float d = ahead(s.percent);
    const float opponentLateral = glm::dot(q - s.position, s.right);
    if (d > 0.0f && d < tuning.ramReach)
      gather(d * tuning.lookAhead / std::max(tuning.ramReach, 1.0f), opponentLateral, tuning.ramWeight);
    if (here.percent < tuning.ramUntil && d > 0.0f && d < commitDistance && std::fabs(opponentLateral - lateral) < tuning.ramCommitWidth) {
      commit = true;
      commitDistance = d;
      commitLateral = opponentLateral;
    }
  }

  // Score each lane by what lies ahead on it, nearer things counting more.
  float bestLane = lateral, bestScore = -std::numeric_limits<float>::infinity();
  const int lanes = tuning.laneCount;
  const float hitWidth = tuning.hitRadius * 2.0f, lookAhead = std::max(tuning.lookAhead, 1.0f);
  for (int i = 0; i < lanes; ++i) {
    const float lane = lanes == 1 ? 0.0f : -tuning.laneHalfWidth + 2.0f * tuning.laneHalfWidth * static_cast<float>(i) / static_cast<float>(lanes - 1);
    float score = -tuning.stayWeight * std::fabs(lane - lateral);
    for (const Ahead& a : seen) {
      const float miss = std::fabs(lane - a.lateral);
      if (miss > hitWidth) continue;
      const float near = 1.0f - std::max(a.distance, 0.0f) / lookAhead;
      score += a.weight * near * (1.0f - miss / hitWidth);
    }
    if (score > bestScore) {
      bestScore = score;
      bestLane = lane;
    }
  }
  if (commit) {
    // Across it from the side the kart comes from; from dead behind, toward the middle of the road.
    const float gap = commitLateral - lateral;
    const float side = std::fabs(gap) > 0.3f ? (gap > 0.0f ? 1.0f : -1.0f) : (commitLateral > 0.0f ? -1.0f : 1.0f);
    bestLane = std::clamp(commitLateral + side * tuning.ramOvershoot, -tuning.laneHalfWidth, tuning.laneHalfWidth);
  }
  // A person's aim wanders a little; the wander changes about once a second.
  if (engine.time().time >= nextNoiseAt_) {
    aimNoise_ = engine.random().Range(-tuning.steerNoise, tuning.steerNoise);
    nextNoiseAt_ = engine.time().time + 1.0;
  }
  const float error = bestLane + aimNoise_ - lateral;

  const rk::Screen& screen = engine.screen();
  if (!held_) {
    Press(Anchor());
    return;
  }
  const float gain = commit ? tuning.ramSteerGain : tuning.steerGain;
  rk::Vec2 next = pointer_ + rk::Vec2(gain * error * engine.time().deltaTime, 0.0f);
  const float margin = screen.width * tuning.edgeMargin;
  if (next.x < margin || next.x > screen.width - margin) {
    Release();  // lift the finger and put it down again in the middle: the target stays where it is
    return;
  }
  MoveTo(next);
}

void Autoplay::GlideAlongTheRoad() {
  rk::Engine& engine = gameObject().engine();
  const PlayerCartController* player = GameContext::Of(*this).cartManager.Get()->playerCart.Get();
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  const rk::SplinePath* track = level ? level->trackSpline.Get() : nullptr;
  if (!track || !player->cart || !player->cart->rigidbody) {
    Release();
    return;
  }
  // Heads for the middle of the road a little way ahead, as a person would steer the glide to
  // come down on the road where it bends.
  const rk::Vec3 p = player->cart->rigidbody->position();
  const rk::Vec3 v = player->cart->rigidbody->velocity();
  const rk::SplineSample here = track->Project(p);
  const rk::Vec3 aim = track->EvaluatePosition(track->Travel(here.percent, tuning.glideRoadLookAhead));
  const rk::Vec2 heading(v.x, v.z), toAim(aim.x - p.x, aim.z - p.z);
  if (!held_) {
    Press(Anchor());
    return;
  }
  const float yawError = glm::length(heading) > 0.1f ? YawBetween(heading, toAim) : 0.0f;
  const rk::Vec2 next = pointer_ + rk::Vec2(tuning.glideYawGain * yawError * engine.time().deltaTime, 0.0f);
  const float margin = static_cast<float>(engine.screen().width) * tuning.edgeMargin;
  if (next.x < margin || next.x > static_cast<float>(engine.screen().width) - margin) {
    Release();  // put the finger down again in the middle: the glide keeps its heading
    return;
  }
  MoveTo(next);
}

void Autoplay::Glide() {
  rk::Engine& engine = gameObject().engine();
  const PlayerCartController* player = GameContext::Of(*this).cartManager.Get()->playerCart.Get();
  if (!player->cart || !player->cart->rigidbody) return;
  const rk::Vec3 p = player->cart->rigidbody->position();
  // Only the glide off the final ramp aims for a pad; a jump pad's glide follows the road.
  if (!player->endGlideActive) {
    GlideAlongTheRoad();
    return;
  }
  if (!lookedAround_) LookAround();
  if (slips_) {
    // Holds on and keeps turning the one way, away from the pads.
    if (!held_) {
      Press(Anchor());
      return;
    }
    rk::Vec2 next = pointer_ + rk::Vec2(slipSide_ * tuning.glideYawGain * tuning.slipTurn * engine.time().deltaTime, 0.0f);
    next.x = std::clamp(next.x, 0.0f, static_cast<float>(engine.screen().width));
    MoveTo(next);
    return;
  }
  const rk::Vec3 v = player->cart->rigidbody->velocity();
  const rk::Vec2 heading(v.x, v.z);
  const float speed = glm::length(heading);

  // The pad with the best multiplier the glide can still reach, else the nearest one.
  const LandingPad* best = nullptr;
  const LandingPad* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::infinity(), range = 0.0f;
  for (const auto& ref : pads_) {
    const LandingPad* pad = ref ? ref->GetComponent<LandingPad>() : nullptr;
    if (!pad) continue;
    const rk::Vec3 at = pad->transform().position();
    const float fall = std::max(p.y - at.y, 0.0f);
    const float descent = v.y < -0.1f ? -v.y : tuning.glideDescentEstimate;
    const float reach = speed * fall / descent;
    const float distance = glm::length(rk::Vec2(at.x - p.x, at.z - p.z));
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = pad;
    }
    if (distance <= reach && (!best || pad->multiplier > best->multiplier)) {
      best = pad;
      range = reach;
    }
  }
  const LandingPad* target = best ? best : nearest;
  if (!target) return;
  const rk::Vec3 at = target->transform().position();
  const rk::Vec2 toPad(at.x - p.x, at.z - p.z);
  const float distance = glm::length(toPad);

  // Holding keeps the glider open and the descent slow; letting go drops short of a pad the
  // glide would carry past.
  const bool overshoot = best && distance * tuning.glideReleaseRatio < range;
  if (overshoot) {
    Release();
    return;
  }
  if (!held_) {
    Press(Anchor());
    return;
  }
  const float yawError = speed > 0.1f ? YawBetween(heading, toPad) : 0.0f;
  rk::Vec2 next = pointer_ + rk::Vec2(tuning.glideYawGain * yawError * engine.time().deltaTime, 0.0f);
  next.x = std::clamp(next.x, 0.0f, static_cast<float>(engine.screen().width));
  MoveTo(next);
}

}  // namespace game
