#pragma once
// Fills the track with objects once per race: the track is cut into equal slots, the jump pads
// come first, then each unlocked kind of track object takes its share of the free slots. It also
// anchors the end of the track (the finish sits on the track's end, and the course is measured on
// from there through the air to the landing target) and throws the arc of flying coins as the
// player's kart leaves the end of the track, so the glide runs through them all the way down.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/core/GameConstant.h"
#include "game/core/SceneSingleton.h"
#include "game/track/ObjectUtilityDatas.h"
#include "game/track/TrackObjectData.h"

namespace rk {
class SplinePositioner;
}

namespace game {

class RacingUtilityController : public rk::Component, public SceneSingleton<RacingUtilityController>, public TrackPopulationValues {
  RK_COMPONENT(RacingUtilityController)
 public:
  using ObjectEnum = GameConstant::UtilityObject::ObjectEnum;

  /// One kind of track object as this race uses it.
  class ObjectUsed {
   public:
    explicit ObjectUsed(ObjectEnum link) : objectLink(link) {}
    [[nodiscard]] ObjectEnum GetLink() const { return objectLink; }
    bool active = false;
    std::vector<rk::Ref<rk::GameObject>> templates;  ///< the kind's templates (its group's array)

    void Visit(rk::FieldVisitor& v) { v("templates", templates); }

   private:
    ObjectEnum objectLink;
  };

  // Authored on the scene object.
  rk::Ref<rk::SplinePositioner> finish;        ///< carries the finish pieces to the track's end
  rk::Ref<rk::GameObject> finishVisualsParent;  ///< the level's finish visuals are cloned under it
  rk::Ref<rk::GameObject> landingLaneParent;    ///< the level's finish lane is cloned under it
  /// The landing target beyond the end of the track. There is one: the level controller's. This
  /// refers to it (set at creation), so the course, the opponents and the coins aim at one point.
  rk::Ref<rk::GameObject> landingTarget;

  // Computed.
  rk::Vec2 landingTargetXZ{0.0f};        ///< x and z of the landing target's position
  float distanceToLandingTarget = 0.0f;  ///< from the end of the track spline to the landing target

  // Authored: the population (its values are the TrackPopulationValues this holds).
  std::shared_ptr<const ObjectUtilityDatas> objectUtilityDatas;
  rk::Ref<rk::GameObject> collectible;  ///< one flying coin
  rk::Ref<rk::GameObject> jumpPad;

  // Computed.
  float trackLength = 0.0f;              ///< length of the track spline
  float totalTrackLength = 0.0f;         ///< trackLength + distanceToLandingTarget
  float totalTrackLengthPercent = 1.0f;  ///< totalTrackLength / trackLength: the course in track lengths

  /// Builds objectDatas and objectsUsed from the data and the unlock state.
  void LoadResources();
  /// Raised with a copy of the kind's record when an unlock is to be announced; the unlock popup
  /// listens.
  rk::CallbackList<const ObjectData&> OnUnlockAnnounced;

  /// Records the unlock in the save and announces it when asked. Always true.
  bool UnlockUtility(ObjectEnum utilityToUnlock, bool usePopup);
  /// After a won race: unlocks the kinds whose unlock level the new level number reached.
  void CheckUnlock();
  /// Places `count` clones of one template on slots no higher than maxPathProgress.
  void InstantiateObject(const rk::Ref<rk::GameObject>& obj, int count, float maxPathProgress);
  /// Places `count` clones, each of a random one of the templates, on any free slot.
  void InstantiateObject(const std::vector<rk::Ref<rk::GameObject>>& objectsArray, int count);
  /// Takes a random free slot whose fraction of the track is at most maxDst; none (and nothing
  /// taken) when no free slot qualifies.
  [[nodiscard]] std::optional<int> GetUtilityIndex(float maxDst);
  /// The coin-row layout; places something only for Coins.
  void CustomInstantiate(const ObjectUsed& objectUsed, int uTC, float distrib);
  /// Throws the arc of flying coins from the player's kart towards the landing target; the
  /// argument is not used. Called once, on the first frame of the player's finish glide (the
  /// kart just off the end of the track), so the coins are in sight for the whole glide.
  void SpawnFlyingCoins(float playerGravity);
  /// The same arc from a given start.
  void SpawnFlyingCoinsFrom(const rk::Vec3& start);
  [[nodiscard]] static float Remap(float value, float from1, float to1, float from2, float to2);

  /// The save key recording that a kind is unlocked ("Boosts_Unlock", ...).
  [[nodiscard]] static std::string UnlockKey(ObjectEnum kind);
  /// Slots that have not been given out yet.
  [[nodiscard]] const std::vector<int>& freeSlots() const { return utilityList; }
  [[nodiscard]] const std::vector<ObjectUsed>& usedObjects() const { return objectsUsed; }
  [[nodiscard]] int slotCount() const { return utilityCount + jumpPadCount; }

  void Awake() override;
  void Start() override;
  /// Watches for the player's finish glide to throw the flying coins.
  void Update() override;
  void Visit(rk::FieldVisitor& v) override;

 private:
  void AnchorFinish();
  void Populate();
  [[nodiscard]] float SlotPercent(int slot, float shift) const;
  void CustomCoins(const ObjectUsed& objectUsed, int uTC, float distrib);

  float spacing = 0.0f;  ///< trackLength / number of slots
  bool flyingCoinsThrown_ = false;  ///< once a race: a revived kart that jumps again gets no second arc
  std::vector<int> utilityList;
  ObjectDataMap objectDatas;
  std::vector<ObjectUsed> objectsUsed;
};

}  // namespace game
