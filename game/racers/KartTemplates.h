#pragma once
// The player's and the opponents' kart templates: the body with its four wheels, driver, glider,
// effects and name-tag anchor, the colliders and relays the controllers listen on, and the tuning
// from assets/racers.json. The roster clones them.
//
//   root (layer "Cart"): Rigidbody, Cart, the controller
//     Body (layer "Cart"): the solid collider; relays to the landing handler (both karts) and,
//          on the player, the track and opponent contact relays. The finish trigger finds the
//          kart from this collider's parent.
//     Proximity (opponents, layer "Proximity"): trigger that meets only karts; its relay tells
//          the controller when the player is near.
//     TrackFrame (player): the track frame `t`.
//     Visuals: `cartVisuals`
//       Base: `cartBase`, tilting to the ground
//         Looks: the wheels; the kart looks add the body, parts, pipes and driver here
//       Glider (inactive until opened), with its wing-tip trails
//       NameTagAnchor: where the name tag hangs
//       Effects: the kart's particle effects and skid marks
//     Audio (player): the engine and thruster sources
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace rk {
class Engine;
}

namespace game {

struct GameAssets;
class CollisionEvent;
class TriggerEvent;

/// A built kart template and the parts that other set-up code dresses or wires.
struct KartTemplate {
  rk::Ref<rk::GameObject> root;           ///< clone this
  rk::Ref<rk::GameObject> looks;          ///< the spot where the kart looks are added
  rk::Ref<rk::GameObject> nameTagAnchor;  ///< where the racer's name tag hangs
  rk::Ref<CollisionEvent> trackRelay;     ///< the body's contacts (the landing handler is bound)
  rk::Ref<CollisionEvent> opponentRelay;  ///< player only: the body's contacts, for rams
  rk::Ref<TriggerEvent> proximityRelay;   ///< opponents only: the proximity trigger
  void Visit(rk::FieldVisitor& v) {
    v("root", root, "looks", looks, "nameTagAnchor", nameTagAnchor, "trackRelay", trackRelay,
      "opponentRelay", opponentRelay, "proximityRelay", proximityRelay);
  }
};

/// The player's kart. Also points the steering keys and the stick at the virtual finger with
/// the tuned speed, since they steer this kart.
[[nodiscard]] KartTemplate BuildPlayerKartTemplate(rk::Engine& engine, const GameAssets& assets);
/// The opponents' kart (one template, cloned once per opponent).
[[nodiscard]] KartTemplate BuildOpponentKartTemplate(rk::Engine& engine, const GameAssets& assets);

/// The race's two kart templates, dressed with their looks.
struct RaceKartTemplates {
  KartTemplate player;
  KartTemplate opponent;
  void Visit(rk::FieldVisitor& v) { v("player", player, "opponent", opponent); }
};
/// Built on the first call for these assets and kept across scene loads (like the level
/// templates); later calls return the same templates.
[[nodiscard]] const RaceKartTemplates& RaceKarts(rk::Engine& engine, const GameAssets& assets);

}  // namespace game
