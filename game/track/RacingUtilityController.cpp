/*
 * Prepares the track population of a race in one pass as the component wakes: the course is
 * measured, the kinds of object that take part are worked out from the records and the save, and
 * clones are dealt out over equal slots of the track. The slot list is the shared state of that
 * pass; whatever draws a slot removes it, so the order of the placing calls decides who gets the
 * scarce ones. Most clones only receive a track fraction here and are moved by their own
 * RacingUtility when a road build finishes, while coin rows and flying coins are positioned
 * directly. After the pass, two events remain: the post-game check for new unlocks and the single
 * throw of coins as the player glides off the track.
 */
#include "game/track/RacingUtilityController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/SplinePositioner.h"
#include "game/race/ABTestManager.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/track/RacingUtility.h"
#include "game/screens/widgets/UnlockObjectPopup.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

// Cuts towards zero, so a share of 3.9 slots gives 3 objects and the remainder stays free.
int Truncate(float v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// The key is built from the kind's name, so changing a name or the suffix loses the unlocks
// already saved under the old key.
std::string RacingUtilityController::UnlockKey(ObjectEnum kind) {
  return std::string(ObjectEnumName(kind)) + GameConstant::UtilityObject::keyWordUnlock;
}

// Linear and not clamped: 15 from the range 0..10 to 0..1 gives 1.5. from1 and to1 must differ, or
// the division is by zero.
float RacingUtilityController::Remap(float value, float from1, float to1, float from2, float to2) {
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

// The order matters: the jump pad count must be final and AnchorFinish and LoadResources must have
// run before Populate, which needs the slot count, the track length and the active kinds.
void RacingUtilityController::Awake() {
  ClaimInstance(GameContext::Of(*this).racingUtilityController);
  LevelController* level = GameContext::Of(*this).levelController.Get();
  // One landing target for the whole race: the level controller's. This controller only refers
  // to it, so the course end, the opponents' glide and the flying coins cannot drift apart.
  if (level) {
    if (level->landingTarget) landingTarget = level->landingTarget;
    else level->landingTarget = landingTarget;
  }
  AnchorFinish();

  if (level) {
    const PlayableLevel& playing = level->activeLevel();
    const ABTestManager* cohort = GameContext::Of(*this).CohortManager();
    // Without a cohort manager, or in a cohort with the usual map order, jump pads also need a
    // saved level of at least stagesPerLevel; the altered order asks only that the level supports
    // gliding.
    const int saved = gameObject().engine().prefs().GetInt(GameConstant::levelSaved, 0);
    const bool allowed = cohort && cohort->AlteredMapOrder() ? playing.supportsGliding
                                                              : playing.supportsGliding && saved >= level->stagesPerLevel;
    // This also removes the pads' slots from slotCount, so the remaining slots get wider, while
    // the other kinds' shares, taken from utilityCount, stay the same.
    if (!allowed) jumpPadCount = 0;
  }
  LoadResources();
  GameContext::Of(*this).OnPostGame.Add(*this, [this] { CheckUnlock(); });
  Populate();
}

void RacingUtilityController::Start() {}

void RacingUtilityController::Update() {
  // The coins go up as the kart leaves the end of the track rather than at the top of its jump:
  // thrown at the top, they would come into sight a second into the glide, half of them
  // already beside the kart.
  if (flyingCoinsThrown_) return;
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  const PlayerCartController* player = roster ? roster->playerCart.Get() : nullptr;
  if (!player || !player->isGliding || !player->endGlideActive) return;
  // Set before the throw, so a throw that finds no rigidbody, target or coin template is not tried
  // again on later frames.
  flyingCoinsThrown_ = true;
  SpawnFlyingCoins(0.0f);
}

// Runs after the level controller has cloned the level, its finish and its lane (it is created
// first), so the track spline and the landing target are in place.
void RacingUtilityController::AnchorFinish() {
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  if (!level || !level->trackSpline) return;
  rk::SplinePath& spline = *level->trackSpline;

  trackLength = spline.CalculateLength(0.0, 1.0);

  if (rk::SplinePositioner* positioner = finish.Get()) {
    positioner->spline = level->trackSpline;
    // Must come before the angles are read below, so that they are those of the track's end.
    positioner->Rebuild();
    // Only the heading of the track's end: the finish lane stays level even if the road ends
    // on a slope or banked.
    rk::Transform& t = positioner->transform();
    const rk::Vec3 euler = t.localEulerAngles();
    t.SetLocalEulerAngles(rk::Vec3(0.0f, euler.y, 0.0f));
    // The positioner places itself again before its first frame; from now on it may move the
    // finish but must keep that level heading.
    positioner->applyRotation = false;
  }

  // Without a target, the course totals and landingTargetXZ keep the values they had.
  if (!landingTarget) return;
  const rk::Vec3 target = landingTarget->transform().position();
  // A straight line from the track's end to the target. With a track of 400 and a target 100 away,
  // the course is 500 long, or 1.25 track lengths.
  distanceToLandingTarget = glm::distance(spline.EvaluatePosition(1.0), target);
  totalTrackLength = distanceToLandingTarget + trackLength;
  totalTrackLengthPercent = trackLength > 0.0f ? totalTrackLength / trackLength : 1.0f;
  landingTargetXZ = rk::Vec2(target.x, target.z);
}

void RacingUtilityController::LoadResources() {
  rk::PreferenceStore& prefs = gameObject().engine().prefs();
  const int level = prefs.GetInt(GameConstant::levelSaved, 0);
  objectDatas = objectUtilityDatas ? objectUtilityDatas->GetObjectDatas() : ObjectDataMap{};
  ObjectDataMap own;
  objectsUsed.clear();
  const ABTestManager* cohort = GameContext::Of(*this).CohortManager();
  for (const auto& [kind, record] : objectDatas) {
    // The record is copied because UnlockLevel may be changed for this race; the authored data
    // stays as it is.
    ObjectData data = record;
    // Outside the unlocking cohort every kind is there from the first race.
    if (cohort && !cohort->NewRacingUtilityUnlocking()) data.UnlockLevel = 0;
    ObjectUsed used(kind);
    // A forced kind takes part without its unlock being written to the save.
    if (data.forceActive) {
      used.active = true;
    } else if (level >= data.UnlockLevel) {
      (void)UnlockUtility(kind, false);
      used.active = true;
    } else {
      used.active = prefs.GetInt(UnlockKey(kind), 0) != 0;
    }
    if (data.objectGroup) used.templates = data.objectGroup->templates;
    objectsUsed.push_back(std::move(used));
    (void)own.Add(kind, std::move(data));
  }
  // Swapped in only after the loop, which is still walking the old map.
  objectDatas = std::move(own);
}

bool RacingUtilityController::UnlockUtility(ObjectEnum utilityToUnlock, bool usePopup) {
  gameObject().engine().prefs().SetInt(UnlockKey(utilityToUnlock), 1);
  if (usePopup)
    if (const ObjectData* data = objectDatas.Find(utilityToUnlock)) {
      // Listeners get a copy, which stays valid even if one of them causes objectDatas to be
      // rebuilt.
      const ObjectData copy = *data;
      OnUnlockAnnounced.Raise(copy);
      if (UnlockObjectPopup* popup = GameContext::Of(*this).unlockObjectPopup.Get()) popup->OpenObjectPopup(copy);
    }
  return true;
}

// Compares for equality, so only kinds whose level is exactly the saved one are announced; those
// below it were recorded silently by LoadResources.
void RacingUtilityController::CheckUnlock() {
  const GameState* state = GameContext::Of(*this).gameState.Get();
  if (!state || !state->postGameSuccess) return;
  const int level = gameObject().engine().prefs().GetInt(GameConstant::levelSaved, 0);
  for (const ObjectUsed& used : objectsUsed) {
    const ObjectData* data = objectDatas.Find(used.GetLink());
    if (data && data->UnlockLevel == level) (void)UnlockUtility(used.GetLink(), data->useUnlockPopup);
  }
}

void RacingUtilityController::Populate() {
  const int n = slotCount();
  if (n <= 0 || trackLength <= 0.0f) return;
  // For example, 20 utility slots and 2 pad slots on a track of 440 give 22 slots, 20 apart.
  spacing = trackLength / static_cast<float>(n);
  utilityList.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) utilityList[static_cast<std::size_t>(i)] = i;

  // Pads go first because they accept only slots up to jumpPadTrackPosition, which other kinds
  // could otherwise use up.
  InstantiateObject(jumpPad, jumpPadCount, jumpPadTrackPosition);

  const ObjectData* mix = objectDatas.Find(ObjectEnum::Mix);
  const int mixCount = mix ? Truncate(mix->utilityDistribution) : 0;
  // With utilityCount 20 and a Mix value of 4, base is 16, and a kind with a share of 0.25 gets 4
  // objects.
  const int base = utilityCount - mixCount;  // whether or not the mixed groups take part
  for (const ObjectUsed& used : objectsUsed) {
    if (!used.active) continue;
    // Find cannot return null here: LoadResources fills objectsUsed and objectDatas from the same
    // records.
    const ObjectData& data = *objectDatas.Find(used.GetLink());
    const float d = data.utilityDistribution;
    if (data.customInstantiate) {
      CustomInstantiate(used, base, d);
      continue;
    }
    const int count = used.GetLink() == ObjectEnum::Mix ? Truncate(d) : Truncate(d * static_cast<float>(base));
    InstantiateObject(used.templates, count);
  }
}

// Picks evenly among the qualifying slots by redrawing. With 22 slots and maxDst 0.5, slots 0 to
// 11 qualify. An empty list returns none before any draw.
std::optional<int> RacingUtilityController::GetUtilityIndex(float maxDst) {
  const float n = static_cast<float>(slotCount());
  auto qualifies = [&](int v) { return !(static_cast<float>(v) / n > maxDst); };
  // Drawing again until a slot qualifies would never end when none does: that kind stops here.
  if (std::none_of(utilityList.begin(), utilityList.end(), qualifies)) return std::nullopt;
  rk::Random& random = gameObject().engine().random();
  while (true) {
    const int i = random.Range(0, static_cast<int>(utilityList.size()));
    const int v = utilityList[static_cast<std::size_t>(i)];
    if (!qualifies(v)) continue;
    // Erasing the entry is what keeps two objects from sharing a slot.
    utilityList.erase(utilityList.begin() + i);
    return v;
  }
}

namespace {

/// A clone of a track object under `parent`, at four fifths of its size, with its utilities at
/// `percent` of the track.
void PlaceClone(rk::Engine& engine, rk::GameObject& prototype, rk::Transform& parent, float percent) {
  rk::GameObject& clone = engine.Instantiate(prototype);
  clone.transform().SetLocalScale(clone.transform().localScale() * 0.8f);
  clone.transform().SetParent(&parent, true);
  std::vector<RacingUtility*> utilities;
  clone.GetComponentsInChildren(utilities);
  // No position is set here: trackPercent is what a RacingUtility with positioning on reads when
  // it places itself. Disabled ones keep their own value.
  for (RacingUtility* u : utilities)
    if (u->enabled()) u->trackPercent = percent;
}

}  // namespace

// Slot 11 with spacing 20 on a track of 440 is at 0.5; a percentRemap of 0.1 to 0.8 turns that
// into 0.45. Nothing is clamped, so a negative shift on slot 0 lands before percentRemap.x.
// trackLength must not be zero.
float RacingUtilityController::SlotPercent(int slot, float shift) const {
  return percentRemap.x +
         ((spacing * static_cast<float>(slot) + shift) / trackLength) * (percentRemap.y - percentRemap.x);
}

void RacingUtilityController::InstantiateObject(const rk::Ref<rk::GameObject>& obj, int count, float maxPathProgress) {
  rk::Engine& engine = gameObject().engine();
  for (int k = 0; k < count && obj; ++k) {
    const std::optional<int> slot = GetUtilityIndex(maxPathProgress);
    if (!slot) return;
    // The shift is in track length units. Keeping latitude below half of spacing keeps
    // neighbouring objects in slot order.
    const float shift = engine.random().Range(-latitude, latitude);
    PlaceClone(engine, *obj, transform(), SlotPercent(*slot, shift));
  }
}

void RacingUtilityController::InstantiateObject(const std::vector<rk::Ref<rk::GameObject>>& objectsArray, int count) {
  rk::Engine& engine = gameObject().engine();
  if (objectsArray.empty()) return;
  for (int k = 0; k < count; ++k) {
    const std::optional<int> slot = GetUtilityIndex(1.0f);
    if (!slot) return;
    const float shift = engine.random().Range(-latitude, latitude);
    const rk::Ref<rk::GameObject>& pick =
        objectsArray[static_cast<std::size_t>(engine.random().Range(0, static_cast<int>(objectsArray.size())))];
    // An empty template still uses up its slot and its turn, so fewer than count objects may
    // appear.
    if (!pick) continue;
    PlaceClone(engine, *pick, transform(), SlotPercent(*slot, shift));
  }
}

void RacingUtilityController::CustomInstantiate(const ObjectUsed& objectUsed, int uTC, float distrib) {
  if (objectUsed.GetLink() == ObjectEnum::Coins) CustomCoins(objectUsed, uTC, distrib);
}

void RacingUtilityController::CustomCoins(const ObjectUsed& objectUsed, int uTC, float distrib) {
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  if (!level || !level->trackSpline || objectUsed.templates.empty()) return;
  const rk::SplinePath& spline = *level->trackSpline;
  rk::Engine& engine = gameObject().engine();
  // The track fraction covered by one coinSpacing, measured once from the start and reused for
  // each row.
  const double step = spline.Travel(0.0, coinSpacing);
  const int rows = Truncate(distrib * static_cast<float>(uTC));
  for (int r = 0; r < rows; ++r) {
    const std::optional<int> slot = GetUtilityIndex(1.0f);
    if (!slot) return;
    const float shift = engine.random().Range(-latitude, latitude);
    const rk::Ref<rk::GameObject>& pick = objectUsed.templates[static_cast<std::size_t>(
        engine.random().Range(0, static_cast<int>(objectUsed.templates.size())))];
    if (!pick) continue;
    rk::GameObject& clone = engine.Instantiate(*pick);
    rk::Transform& row = clone.transform();
    row.SetLocalScale(row.localScale() * 0.8f);
    const int n = row.childCount();
    // Moves the row back by half its length so that it straddles the slot: with 5 coins and even
    // steps, they run from 2.5 steps before it to 1.5 after.
    const double half = 0.5 * spline.Travel(0.0, coinSpacing * static_cast<float>(n));
    const double base = static_cast<double>(SlotPercent(*slot, shift));
    for (int k = 0; k < n; ++k) {
      rk::Transform& coin = row.GetChild(k);
      // Read before SetPosition overwrites it. The authored x becomes the sideways offset and y
      // the height above the spline; z is dropped, as the spacing replaces it.
      const rk::Vec3 local = coin.localPosition();
      const rk::SplineSample s = spline.Evaluate(base + step * k - half);
      coin.SetPosition(s.position + rk::Vec::Up * local.y + s.right * local.x);
    }
  }
}

void RacingUtilityController::SpawnFlyingCoins(float /*playerGravity*/) {
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster || !roster->playerCart || !roster->playerCart->cart || !roster->playerCart->cart->rigidbody) return;
  SpawnFlyingCoinsFrom(roster->playerCart->cart->rigidbody->position());
}

void RacingUtilityController::SpawnFlyingCoinsFrom(const rk::Vec3& start) {
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  // The level's target comes first; this controller's own reference is the fallback.
  const rk::GameObject* targetObject = level && level->landingTarget ? level->landingTarget.Get() : landingTarget.Get();
  if (!targetObject || !collectible) return;
  rk::Engine& engine = gameObject().engine();
  const rk::Vec3 target = targetObject->transform().position();
  rk::Vec3 heading = target - start;
  // Flattened so that the coins stay upright instead of tilting down towards the target.
  heading.y = 0.0f;
  for (int i = 0; i < flyingCoinsSetCount; ++i) {
    // The far end of the span is not reached: 4 coins over 0.2 to 1.0 sit at 0.2, 0.4, 0.6 and
    // 0.8.
    const float t = flyingCoinsSpan.x + (static_cast<float>(i) / static_cast<float>(flyingCoinsSetCount)) *
                                            (flyingCoinsSpan.y - flyingCoinsSpan.x);
    rk::Vec3 p = start + (target - start) * t;
    // Only the height follows the curve: 1 gives the start's height and 0 the target's. From 30
    // down to 10, a curve value of 0.5 gives 20.
    p.y = target.y + (start.y - target.y) * flyingCoins.Evaluate(t);
    p.y += engine.random().Range(-collectibeOffset.y, collectibeOffset.y);
    rk::GameObject& coin = engine.Instantiate(*collectible);
    rk::Transform& c = coin.transform();
    c.SetPosition(p);
    // A start directly above the target leaves no direction to face, so the coin keeps its own.
    if (rk::SqrMagnitude(heading) > 0.0f) c.SetForward(heading);
    // Draws beyond the limit collect at its edge. collectibeMaxOffset.x must not be negative,
    // since std::clamp needs its low bound no higher than its high one.
    const float side = std::clamp(engine.random().Range(-collectibeOffset.x, collectibeOffset.x),
                                  -collectibeMaxOffset.x, collectibeMaxOffset.x);
    // Has to follow SetForward, because the sideways move is along the coin's own x axis.
    c.Translate(rk::Vec3(side, 0.0f, 0.0f), rk::Space::Self);
  }
}

void RacingUtilityController::Visit(rk::FieldVisitor& v) {
  v("finish", finish, "finishVisualsParent", finishVisualsParent, "landingLaneParent", landingLaneParent,
    "landingTarget", landingTarget, "collectible", collectible, "jumpPad", jumpPad, "objectsUsed", objectsUsed,
    "objectDatas", objectDatas, "OnUnlockAnnounced", OnUnlockAnnounced);
  TrackPopulationValues::Visit(v);
}

}  // namespace game
