#pragma once
// The authored track-object data, assets/objects.json: how the track is cut into slots and
// filled, the kinds of track object with their unlock levels and shares, the flying-coin arc,
// and the look of every track-object template, built from the engine's primitives. Each
// record's Visit describes its fields in the file with their ranges; reading and checking walk
// it (rk::ReadFields), and what spans records (names that must exist, counts that must fit the
// slots) is checked once the file is read.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameConstant.h"
#include "game/core/ParticleLook.h"
#include "game/core/PrimitiveShape.h"

namespace game {

/// One coloured piece of a template's look: a unit shape placed, turned and scaled.
struct TrackObjectPart {
  PrimitiveShape shape = PrimitiveShape::Box;  ///< any but a wedge or a checker
  rk::Vec3 position{0.0f};
  rk::Vec3 rotation{0.0f};  ///< Euler degrees
  rk::Vec3 scale{1.0f};
  rk::Vec4 color{1.0f};
  float emission = 0.0f;
  std::string group;  ///< empty: on the template itself; else under a child object of that name
  void Visit(rk::FieldVisitor& v);
};

/// The trigger volume a kart drives into.
struct TrackObjectTrigger {
  enum class Shape { Box, Sphere };
  Shape shape = Shape::Box;
  rk::Vec3 center{0.0f};
  rk::Vec3 size{1.0f};  ///< box: full size
  float radius = 0.5f;  ///< sphere
  void Visit(rk::FieldVisitor& v);
};

/// The settings of a template's placement on the track.
struct TrackObjectPlacement {
  rk::Vec3 defaultOffset{0.0f};
  rk::Vec2 horizontalOffset{0.0f};
  rk::Vec2 verticalOffset{0.0f};
  bool randomizeRotation = false;
  bool raycastGrounding = false;
  bool positioning = true;
  bool childGrounding = false;
  bool flipX = false;
  void Visit(rk::FieldVisitor& v);
};

/// A child made from another (simple) template, placed in its parent's frame.
struct TrackObjectChild {
  std::string of;  ///< name of a template without children
  rk::Vec3 position{0.0f};
  rk::Vec3 rotation{0.0f};
  void Visit(rk::FieldVisitor& v);
};

/// One particle effect of a track object.
struct TrackObjectEffect : ParticleLook {
  rk::Vec3 position{0.0f};
  bool looping = false;
  void Visit(rk::FieldVisitor& v);
};

/// What a template does when a kart drives into it; each part present adds its component.
struct TrackObjectBehaviour {
  struct Pad {
    bool isSlow = false;
    float boostStrength = 0.0f;
    float boostDuration = 1.0f;
    void Visit(rk::FieldVisitor& v);
  };
  struct Obstacle {
    int type = 0;  ///< RacingUtilitySlowType
    bool isDestructable = true;
    int utilityInstances = 1;
    void Visit(rk::FieldVisitor& v);
  };
  struct Fan {
    float spinSpeed = 0.0f;
    std::string spinGroup;  ///< the part group that spins
    void Visit(rk::FieldVisitor& v);
  };
  struct ItemBox {
    std::vector<std::string> items;  ///< names of records in "items"
    std::string boxGroup;            ///< the part group hidden while the box is empty
    TrackObjectEffect pickup, idle;
    void Visit(rk::FieldVisitor& v);
  };
  std::optional<Pad> pad;
  std::optional<Obstacle> obstacle;
  bool puddle = false;  ///< splashes every kart
  std::optional<Fan> fan;
  std::optional<float> coinSpinSpeed;
  std::string coinSpinGroup;  ///< the part group that spins (the coin's trigger stays still)
  std::optional<int> collectibleCoinAmount;
  std::optional<TrackObjectEffect> collectibleIdle, collectibleTrigger;
  float collectibleHideNearCamera = 0.0f;  ///< a flying coin nearer the camera than this hides
  float collectibleShrinkNearCamera = 0.0f;  ///< and it shrinks to nothing over this much before that
  std::optional<ItemBox> itemBox;
  void Visit(rk::FieldVisitor& v);
};

/// An item an item box hands out.
struct TrackItemData {
  enum class Kind { Speed, Rocket };
  std::string name;
  Kind kind = Kind::Speed;
  float speedBoostStrength = 1.0f;
  float speedBoostDuration = 1.0f;
  float travelSpeed = 0.0f;
  float pathOffsetY = 0.0f;
  float targetLockOnDistance = 0.0f;
  float lifetimeWithoutTarget = 0.0f;
  std::vector<TrackObjectPart> parts;  ///< the rocket's look
  TrackObjectEffect trail, impact;
  std::string icon;        ///< the HUD's picture of the item: a PNG path inside the assets folder
  rk::SpritePtr iconSprite;  ///< that picture, read by Load (Parse leaves it empty)
  void Visit(rk::FieldVisitor& v);
};

struct TrackObjectTemplateData {
  std::string name;
  std::vector<TrackObjectPart> parts;
  std::optional<TrackObjectTrigger> trigger;
  std::optional<TrackObjectPlacement> placement;
  std::vector<TrackObjectChild> children;
  TrackObjectBehaviour behaviour;
  void Visit(rk::FieldVisitor& v);
};

struct TrackObjectKindData {
  std::string name;
  GameConstant::UtilityObject::ObjectEnum kind = GameConstant::UtilityObject::ObjectEnum::Boosts;
  int unlockLevel = 0;
  float utilityDistribution = 0.0f;
  bool customInstantiate = false;
  bool forceActive = false;
  std::string describe;
  std::vector<std::string> templates;
  std::string preview;  ///< template shown in the unlock popup
  rk::Vec3 scalePreview{1.0f};
  rk::Vec3 offsetPreview{0.0f};
  bool useUnlockPopup = true;
  void Visit(rk::FieldVisitor& v);
};

/// How the track is filled, declared and described once: read from objects.json ("population")
/// and held by the racing-utility controller as its own.
struct TrackPopulationValues {
  int utilityCount = 0;                 ///< slots for track objects; jump pads come on top
  float latitude = 0.0f;                ///< largest random shift along the track away from a slot
  rk::Vec2 percentRemap{0.0f, 1.0f};    ///< track-percent range the slots are spread over
  int jumpPadCount = 0;                 ///< set to 0 at creation on levels without jump pads
  float jumpPadTrackPosition = 1.0f;    ///< highest slot fraction a jump pad may take
  float coinSpacing = 1.0f;             ///< track distance between the coins of a row
  rk::Curve flyingCoins;                ///< arc height over 0..1: 1 the kart's height, 0 the target's
  int flyingCoinsSetCount = 0;
  rk::Vec2 collectibeOffset{0.0f};     ///< random spread: x sideways, y up and down
  rk::Vec2 collectibeMaxOffset{0.0f};  ///< x bounds the sideways spread
  /// The share of the way to the landing target of the first coin (x) and of the end of the arc
  /// (y); the coins are spread evenly from x towards y, the last one a step short of it.
  rk::Vec2 flyingCoinsSpan{0.3f, 0.75f};

  void Visit(rk::FieldVisitor& v) {
    v.Field("utilityCount", utilityCount, {0.0f, 1000.0f});
    v.Field("latitude", latitude, {0.0f, 1000.0f});
    v.OptionalSpan("percentRemap", percentRemap, {0.0f, 1.0f});
    v.Rule(percentRemap.x < percentRemap.y, "percentRemap", "[start, end] with start < end");
    v.Field("coinSpacing", coinSpacing, {0.01f, 1000.0f});
    v.Field("jumpPadCount", jumpPadCount, {0.0f, 1000.0f});
    v.Field("jumpPadTrackPosition", jumpPadTrackPosition, {0.0f, 1.0f});
    v.Field("flyingCoins", flyingCoins);
    v.Field("flyingCoinsSetCount", flyingCoinsSetCount, {0.0f, 1000.0f});
    v.Field("collectibeOffset", collectibeOffset, {0.0f, 10000.0f});
    v.Field("collectibeMaxOffset", collectibeMaxOffset, {0.0f, 10000.0f});
    v.OptionalSpan("flyingCoinsSpan", flyingCoinsSpan, {0.0f, 1.5f});
  }
};

struct TrackPopulationData {
  TrackPopulationValues values;
  std::string jumpPad;      ///< the template names, checked against "templates"
  std::string collectible;
  void Visit(rk::FieldVisitor& v) {
    v.Field("jumpPad", jumpPad);
    v.Field("collectible", collectible);
    values.Visit(v);
  }
};

struct TrackObjectCatalogue {
  TrackPopulationData population;
  std::vector<TrackObjectKindData> kinds;  ///< in the order the population visits them
  std::vector<TrackObjectTemplateData> templates;
  std::vector<TrackItemData> items;  ///< what item boxes hand out

  void Visit(rk::FieldVisitor& v);

  [[nodiscard]] const TrackItemData* FindItem(const std::string& name) const;

  [[nodiscard]] const TrackObjectTemplateData* Find(const std::string& name) const;

  /// Reads and checks the file; throws rk::DataError naming the file and the field on bad data,
  /// including counts that cannot fit the track's slots.
  [[nodiscard]] static TrackObjectCatalogue Load(const std::filesystem::path& file);
  [[nodiscard]] static TrackObjectCatalogue Parse(const std::string& text, const std::string& name);
};

/// Slots v of n (v = 0 .. n-1) whose fraction v / n, worked out as the population does, is at
/// most `maxFraction`.
[[nodiscard]] int SlotsUpTo(int n, float maxFraction);

}  // namespace game
