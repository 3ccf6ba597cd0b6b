#pragma once
// The racer presentation of the race scene: the leader's crown template, the name tags hung on
// the kart templates and the overlay of edge markers for the opponents, with their authored
// values from assets/presentation.json and the opponents' names from assets/names.txt.
//
//   Crown (template): Crown; Band, Spike x5 with Jewel tips, Gem at the front (gold, lit)
//   NameTag (world-space canvas under the kart's NameTagAnchor): ActorTag
//     Backing, Flag (opponents), Name
//   OpponentMarkers (screen-space canvas): OpponentMarkerSpawner; at the first frame one
//     Marker per opponent (OpponentExpressionIndicator) with its Pin image
#include <filesystem>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/TextAsset.h"
#include "game/presentation/Crown.h"
#include "game/presentation/RacerTagLayout.h"

namespace rk {
class DataNode;
class Engine;
}  // namespace rk

namespace game {

class CartManager;
struct KartTemplate;

/// The crown's motion, given to the template's Crown as it stands, and its look.
struct CrownTuning : CrownMotion {
  float size = 1.0f;  ///< the crown's diameter, world units
  rk::Color color{1.0f, 0.78f, 0.18f, 1.0f};
  rk::Color gemColor{0.85f, 0.1f, 0.2f, 1.0f};
  void Visit(rk::FieldVisitor& v);
};

struct NameTagTuning {
  rk::Vec2 size{360.0f, 84.0f};  ///< canvas units
  float playerWidth = 220.0f;    ///< the player's tag: "YOU" and no flag
  float worldScale = 0.0065f;    ///< world units per canvas unit
  float fontSize = 50.0f;
  rk::Vec2 flagSize{84.0f, 56.0f};
  rk::Color backingColor{0.06f, 0.07f, 0.12f, 0.7f};
  rk::Color nameColor{1.0f};
  rk::Color playerColor{1.0f, 0.88f, 0.3f, 1.0f};
  TagLayoutTuning layout;  ///< readable size, fading and keeping clear of the player
  void Visit(rk::FieldVisitor& v);
};

struct MarkerTuning {
  float size = 56.0f;  ///< pixels on a 720-wide screen, scaled with the screen's width
  rk::Color color{1.0f, 0.3f, 0.3f, 1.0f};
  int sortingOrder = 5;
  void Visit(rk::FieldVisitor& v);
};

struct PresentationTuning {
  CrownTuning crown;
  NameTagTuning tag;
  MarkerTuning marker;
  rk::TextAssetPtr names;  ///< one opponent name a line

  /// The fields of presentation.json with their ranges (see rk::FieldVisitor).
  void Visit(rk::FieldVisitor& v);

  /// Reads presentation.json and names.txt under `dir`; bad data throws rk::DataError naming
  /// the file and the field or line.
  [[nodiscard]] static PresentationTuning Load(const std::filesystem::path& dir);
  [[nodiscard]] static PresentationTuning FromData(const rk::DataNode& root);
  /// The names list: UTF-8 text, at least one name, each at most kMaxNameLength characters and
  /// without markup; empty lines are allowed (and never picked).
  [[nodiscard]] static rk::TextAssetPtr CheckNames(rk::TextAssetPtr names);
  static constexpr int kMaxNameLength = 40;
};

/// The crown template the roster clones at pre-game.
[[nodiscard]] rk::GameObject& BuildCrownTemplate(rk::Engine& engine, const PresentationTuning& tuning);
/// Hangs a name tag on the kart template's name-tag anchor and points the body's actorTag at it.
void AddNameTag(rk::Engine& engine, const KartTemplate& kart, bool player, const PresentationTuning& tuning);
/// The race scene's part: the roster's crown template and the markers' overlay.
void BuildRacerPresentation(rk::Engine& engine, CartManager& roster, const PresentationTuning& tuning);

/// Gives every opponent of the roster a marker on this overlay before the first frame (the
/// opponents are spawned at pre-game).
class OpponentMarkerSpawner : public rk::Component {
  RK_COMPONENT(OpponentMarkerSpawner)
 public:
  rk::Ref<rk::GameObject> markerTemplate;
  std::vector<rk::Ref<rk::GameObject>> markers;

  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("markerTemplate", markerTemplate, "markers", markers); }
};

}  // namespace game
