#pragma once
// Dressing a kart template: the parts and body textures of each upgrade stage, the body colour,
// the exhaust pipes, the driver with its skins and its lean; from assets/kartlooks.json.
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Math.h"
#include "game/core/PrimitiveShape.h"

namespace rk {
class DataNode;
class FieldVisitor;
class GameObject;
class Transform;
}  // namespace rk

namespace game {

/// One piece of the kart built from a primitive, placed on the chassis.
struct KartPartLook {
  std::string name;
  PrimitiveShape shape = PrimitiveShape::Box;  ///< a box, cylinder, cone, sphere or capsule
  rk::Vec3 size{1.0f};      ///< box: the extents; round shapes: x is the diameter, y the height
  rk::Vec3 position{0.0f};  ///< on the chassis
  rk::Vec3 rotation{0.0f};  ///< Euler degrees
  rk::Color color{1.0f};
  void Visit(rk::FieldVisitor& v);
};

/// What one upgrade stage adds to the kart.
struct KartStageLook {
  std::vector<KartPartLook> parts;  ///< shown from this stage on
  std::vector<std::string> hides;   ///< names of stock parts shown only before this stage
  rk::Color textureBase{1.0f};      ///< the body texture: base with `stripes` racing stripes
  rk::Color textureStripe{1.0f};
  int stripes = 0;
  bool bigTailpipes = false;  ///< from this stage on the pipes take the big layout
  void Visit(rk::FieldVisitor& v);
};

struct KartLooksTuning {
  rk::Color playerColor{1.0f};
  std::vector<rk::Color> opponentColors;
  KartPartLook body;  ///< built only when the template has no body renderer
  int textureSize = 16;
  std::vector<KartPartLook> stockParts;  ///< on every kart until a stage hides them
  std::vector<KartStageLook> stages;     ///< stage 0, 1, ...
  KartPartLook tailpipe;
  std::vector<rk::Vec3> tailpipePositionSmall;  ///< two entries
  std::vector<rk::Vec3> tailpipePositionBig;    ///< two entries
  struct Skin {
    rk::Color suit{1.0f};
    rk::Color trim{1.0f};
    void Visit(rk::FieldVisitor& v);
  };
  struct Driver {
    KartPartLook torso;
    KartPartLook head;
    std::vector<Skin> skins;
    float actorTiltSmoothing = 8.0f;
    float tiltStrength = 4.0f;
    float leanDegrees = 20.0f;  ///< roll of the driver at a "steering" value of 1
    void Visit(rk::FieldVisitor& v);
  } driver;

  /// The fields of kartlooks.json with their ranges (see rk::FieldVisitor).
  void Visit(rk::FieldVisitor& v);

  /// Throws rk::DataError naming the file and field for bad data (unknown shapes, a hidden part
  /// that no earlier stage has, pipe layouts without two entries, ...).
  [[nodiscard]] static KartLooksTuning FromData(const rk::DataNode& root);
};

/// Dresses a kart (template or clone) whose root carries a `Cart`: adds the stage parts under
/// the chassis with a `KartUpgradeController` on the root (showing stage 0), the body colour
/// (`KartPaint`: the player's colour, or a palette colour for opponents), the exhaust pipes, the
/// driver's `ActorController` skins and, for the player, the `ActorAnimationController` lean.
/// `driver` is the template's driver object; when null a driver is built on the chassis.
/// `spot` is where the body and parts go; when null, the kart's `cartBase` (or its visuals).
/// Call it after the kart's `Cart` (and, for the player, its controller) is on the root.
void AddKartLooks(rk::GameObject& kart, bool isPlayer, const KartLooksTuning& looks, rk::GameObject* driver = nullptr,
                  rk::Transform* spot = nullptr);
/// The same with the looks loaded from assets/kartlooks.json.
void AddKartLooks(rk::GameObject& kart, bool isPlayer, rk::GameObject* driver = nullptr, rk::Transform* spot = nullptr);

}  // namespace game
